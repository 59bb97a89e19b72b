// Phoneme timing and pitch: the phoneme list becomes the lines the synthesizer
// reads, one per phoneme with its duration in milliseconds and, for three phonemes
// of each word, a pitch target (start of the word, stressed phoneme, end of the
// word) from the word's intonation pattern. The stressed syllable is lengthened,
// long words are shortened before the stress, and a short filler goes between two
// phonemes the voice has no diphone for.
//
// A long text is timed piece by piece, so that its lines never have to be held all
// at once: each piece is a run of whole words, and the lines come out exactly as the
// whole list would give them.
#pragma once

#include <string>
#include <vector>

namespace tts {

class Prosody;

// Times a phoneme list handed over in pieces. The pauses before the list's first
// sound and after its last take the utterance's edge values, so the lines of a piece
// come out only once it is known whether a sound follows them: at the next piece
// that holds a sound, or at the end.
class PhonemeTimer {
public:
    // `lastPhoneme` is the last phoneme timed, which the engine keeps from one text to
    // the next: the timer reads and sets it.
    PhonemeTimer(const Prosody& prosody, std::string& lastPhoneme, double pitchFactor, double durationFactor);
    // The next piece, which ends where a word does and is followed, if at all, by a
    // word's marker. `timed` gets the lines that can now be given ("" when none).
    void add(std::vector<std::string> piece, std::vector<std::string>& timed);
    // The end of the list: `timed` gets the lines still held.
    void finish(std::vector<std::string>& timed);

private:
    void timeHeld(const std::string* nextLine, std::vector<std::string>& timed);

    const Prosody& prosody_;
    std::string& currentPhoneme_;
    double pitchFactor_, durationFactor_;
    std::vector<std::string> held_;   // phoneme lines not yet timed
    bool heldSounds_ = false;
    bool soundTimed_ = false;          // a sound was timed before what is held
    int stressPercent_ = 100, accentState_ = 0;
    std::size_t wordLength_ = 0;
    std::string pattern_ = "555", previous_ = "_";
    long phraseMs_ = 0;   // speech since the last pause, at the table's durations
    bool startGiven_ = false, endGiven_ = false;
};

// The whole list at once, after no phoneme timed before.
std::vector<std::string> timePhonemes(const Prosody& prosody, const std::vector<std::string>& phonemes, double pitchFactor,
                                      double durationFactor);
int phonemeDuration(const Prosody& prosody, const std::string& name);

}  // namespace tts
