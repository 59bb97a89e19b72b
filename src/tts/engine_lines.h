// The synthesizer's lines for one text, made a sentence at a time: the rewritten text
// is cut where the tagging ends a sentence, and each sentence goes through tagging,
// patterns, phonemes and timing only when the lines before it have been used. However
// long the text, only a sentence's lists are held, and the lines are exactly those
// the whole text would give at once: a sentence's first word and the pause that
// opens it get their patterns from their neighbours across the cut, and the pauses
// at the text's edges are its first and last sentences' only.
#pragma once

#include <string>
#include <vector>

#include "tts/letter_to_phoneme.h"
#include "tts/phoneme_timing.h"
#include "tts/preprocessing.h"
#include "tts/prosody.h"

namespace tts {

// What the front end reads: the tables of the engine's five data files, and the one
// phoneme the timing keeps from one text to the next. An engine holds one while it is
// open; the tools that print the lines make their own.
struct FrontEnd {
    LetterRules rules;             // the rule and exception files
    Abbreviations abbreviations;   // the abbreviation file
    Prosody prosody;               // the prosody file and the diphone list
    std::string lastPhoneme;       // the last phoneme timed
};

class SpeechLines {
public:
    SpeechLines(FrontEnd& frontEnd, const std::string& text, double pitchFactor, double durationFactor);
    // The next lines, in order (never none); false once every line was given.
    bool next(std::vector<std::string>& lines);
    // True once the lines given last end the text.
    bool done() const { return finished_; }

private:
    // The phoneme list of the sentence at `at_`, which moves past it (to the end of
    // the text after its last sentence).
    std::vector<std::string> sentencePhonemes();

    const FrontEnd& frontEnd_;
    std::string text_;         // the rewritten text
    std::size_t at_ = 0;       // where the next sentence starts in it
    PhonemeTimer timer_;
    // The two tagged words before the cut: what the pattern of the pause opening the
    // next sentence is chosen from, as it would be in the whole text.
    std::vector<std::string> before_;
    bool started_ = false, finished_ = false;
};

// Where the tagging ends the first sentence that begins at `from` and starts the
// next: after a run of full stops, or after a run of question and exclamation marks
// (blanks may lie between them), with more than blanks after it. npos when the text
// holds no such place.
std::size_t sentenceCut(const std::string& text, std::size_t from);

}  // namespace tts
