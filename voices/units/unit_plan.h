// How one database unit is made: what the voice says for it (phoneme mnemonics of
// libespeak-ng), which of the phonemes it reports are kept, and how the kept stretch
// is shaped so that the synthesizer's joining and cutting sound right.
//
// A unit name is "$" followed by phonetic symbols upper-cased, maybe ending in
// "CIRC" (closed vowel) or "TIL" (nasal vowel): "$KA", "$LYA", "$EYCIRC", "$AWTIL",
// "$S", "$AR", "$NN". Every unit is said on its own, stressed and at a fixed pitch,
// never cut out of a word: the vowel of a syllable taken from a word carries the
// formant movement toward the next consonant, which is wrong before any other one.
//
// The synthesizer shortens a unit only from its end (unstressed units lose the
// speed's "cut", down to its "keep"; parts before a glide or a final s are played
// to 60 or 70 %), and never shortens a two-character name. The shapes follow that:
//   Whole  a syllable, at full stressed length (the synthesizer cuts it itself);
//   Head   a lone vowel ("$A", "$E"): never cut by the synthesizer, so it is made
//          midway between a stressed and an unstressed vowel, fading out;
//   Tail   a vowel with a glide or a closing consonant ("$AY", "$AR"): the end is
//          what matters (the vowel before it is already played by the syllable in
//          front), so the last "keep" samples are kept, and the synthesizer's cut,
//          which never goes below "keep", leaves them whole; a closing consonant
//          takes at most half of them, the vowel the rest;
//   Short  a lone consonant: as long as it is said between two vowels, at most "keep".
//
// The voice holds a nasal, a lateral or a glide that begins an utterance about
// twice as long as inside a word (m 130 ms against 75, nh 190 against 135): a
// syllable's onset of that kind is shortened to its length inside a word.
#pragma once

#include <string>
#include <vector>

namespace unitbuilder {

enum class Shape { Whole, Head, Tail, Short };

struct UnitPlan {
    std::string phonemes;               // what the voice says, without [[ ]]
    std::vector<std::string> expected;  // the phonemes it must report, in order (pauses left out)
    std::size_t first = 0, last = 0;    // the kept phonemes: expected[first..last]
    std::vector<double> longest;        // per expected phoneme: longest it may last, in seconds at
                                        // 170 words a minute (0: as said)
    std::size_t coda = 0;               // first closing consonant of a tail unit (0: none)
    bool closure = false;               // begins with a voiceless stop: silence of its closure first
    Shape shape = Shape::Whole;
};

// False with `error` set for a name that is not "$" + phonetic symbols this
// builder knows how to say.
bool planUnit(const std::string& name, UnitPlan& plan, std::string& error);

}  // namespace unitbuilder
