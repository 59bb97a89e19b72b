// The five speeds the databases are made for: DIFONES1 is the slowest. Each says
// its units at its own speaking rate, and the synthesizer's settings of that speed
// in KALIMO.INI ("CORTEFONn", "SOBRAFONn") must be the cut and keep below, because
// the units are shaped for them: the tail units ("$AY", "$AR", "$NN") are at most
// "keep" samples long, so that the cut of an unstressed unit, which never goes
// below "keep", leaves their glide or closing consonant in place.
//
// The cut is what separates a stressed vowel said on its own from an unstressed
// one inside a word at that rate, as the voice itself times them (about 190 and
// 90 ms at 170 words a minute); "keep" is about the shortest syllable, a tap and
// an unstressed vowel. The pairs are tuned so that plain sentences at each speed
// keep the pace the engine itself keeps at that rate, with no gap between the words
// of a phrase (INTERPALn=0): bench/voice/rhythm.py measures both.
#pragma once

namespace unitbuilder {

struct Speed {
    int number;          // 1..5: DIFONES1..DIFONES5
    int wordsPerMinute;  // the voice's speaking rate
    int cut;             // CORTEFONn, in samples at 11025 Hz
    int keep;            // SOBRAFONn
};

inline constexpr Speed kSpeeds[] = {
    {1, 120, 2000, 1300},
    {2, 145, 1500, 1200},
    {3, 170, 1250, 1000},
    {4, 200, 1000, 880},
    {5, 230, 800, 850},
};

}  // namespace unitbuilder
