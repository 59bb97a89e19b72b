#include "tts/phoneme_timing.h"

#include <algorithm>
#include <iterator>

#include "tts/letter_to_phoneme.h"
#include "tts/prosody.h"
#include "tts/text.h"

namespace tts {

namespace {
void removeMarks(std::string& line, int& stressPercent, int& accentState) {
    if (!line.empty() && line[0] == '>') {
        stressPercent = 145;
        line.erase(0, 1);
        if (!line.empty() && line[0] == syllableMark) line.erase(0, 1);
        accentState = 2;
    } else if (!line.empty() && line[0] == syllableMark) {
        line.erase(0, 1);
        stressPercent = 100;
    }
}
// The entries of the prosody file for the pauses at an utterance's edges: before its
// first sound and after its last. A boundary inside the text keeps its own pause; the
// edges are short, so speech starts at once and the next utterance follows soon.
constexpr const char* startPause = "_[";
constexpr const char* endPause = "_]";

bool tableDuration(const Prosody& prosody, const std::string& name, int& milliseconds) {
    for (const PhonemeDuration& d : prosody.durationTable())
        if (d.name == name) {
            milliseconds = d.milliseconds;
            return true;
        }
    return false;
}

// The line without its stress and syllable marks.
std::string withoutMarks(const std::string& line) {
    std::size_t at = line.find_first_not_of(std::string(">") + syllableMark);
    return at == std::string::npos ? std::string() : line.substr(at);
}

bool isPatternLine(const std::string& line) { return !line.empty() && line[0] == ';' && line.size() >= 5 && line[4] == '|'; }

// A line of the list that sounds: neither a word's pattern, nor a word's end, nor a pause.
bool isSound(const std::string& line) {
    if (isPatternLine(line)) return false;
    std::string bare = withoutMarks(line);
    return !bare.empty() && bare[0] != '_';
}

bool holdsSound(const std::vector<std::string>& lines) { return std::any_of(lines.begin(), lines.end(), isSound); }
}  // namespace

int phonemeDuration(const Prosody& prosody, const std::string& name) {
    for (const PhonemeDuration& d : prosody.durationTable())
        if (d.name == name) return d.milliseconds;
    return 100;
}

PhonemeTimer::PhonemeTimer(const Prosody& prosody, std::string& lastPhoneme, double pitchFactor, double durationFactor)
    : prosody_(prosody), currentPhoneme_(lastPhoneme), pitchFactor_(pitchFactor), durationFactor_(durationFactor) {}

void PhonemeTimer::add(std::vector<std::string> piece, std::vector<std::string>& timed) {
    timed.clear();
    const bool sounds = holdsSound(piece);
    // What is held is given once a sound follows it; until it holds a sound itself it
    // may still be the text's leading edge, so it waits for more.
    if (heldSounds_ && sounds) {
        timeHeld(&piece.front(), timed);
        held_ = std::move(piece);
    } else if (held_.empty()) {
        held_ = std::move(piece);
    } else {
        held_.insert(held_.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
    }
    heldSounds_ = heldSounds_ || sounds;
}

void PhonemeTimer::finish(std::vector<std::string>& timed) {
    timed.clear();
    timeHeld(nullptr, timed);
    held_.clear();
    heldSounds_ = false;
}

void PhonemeTimer::timeHeld(const std::string* nextLine, std::vector<std::string>& out) {
    const std::vector<std::string>& phonemes = held_;
    out.reserve(phonemes.size() + phonemes.size() / 4);
    // Where the sounds begin and end: the named pauses outside take the edges' values,
    // the first of each edge its value and any more of them none. The text's first
    // sound is in the first piece given that holds one; its last sound, in what is
    // held at the end.
    std::size_t firstSound = phonemes.size(), lastSound = 0;
    for (std::size_t i = 0; i < phonemes.size(); ++i)
        if (isSound(phonemes[i])) firstSound = std::min(firstSound, i), lastSound = i;
    const bool sounds = firstSound < phonemes.size();
    const std::size_t leadingEnd = soundTimed_ ? 0 : firstSound;
    auto leading = [&](std::size_t i) { return sounds && i < leadingEnd; };
    auto trailing = [&](std::size_t i) { return sounds && !nextLine && i > lastSound; };
    soundTimed_ = soundTimed_ || sounds;

    for (std::size_t i = 0; i < phonemes.size(); ++i) {
        std::string line = phonemes[i];
        bool lastOfWord = i + 1 == phonemes.size() ? !nextLine || nextLine->empty() : phonemes[i + 1].empty();
        if (isPatternLine(line)) {
            pattern_ = line.substr(1, 3);
            line.erase(1, 4);
            wordLength_ = line.size();
            accentState_ = 0;
        } else if (line.find_first_not_of(std::string(">") + syllableMark) != std::string::npos) {
            removeMarks(line, stressPercent_, accentState_);
            int base;
            bool pause = line[0] == '_';
            if (pause) {
                if (line == "_") base = 100;
                else if (line.size() > 1 && line[1] == ' ') {
                    if (!readInteger(line.substr(2), base)) base = 100;
                } else base = phonemeDuration(prosody_, line);
                const bool named = line.size() < 2 || line[1] != ' ';
                if (named && (leading(i) || trailing(i))) {
                    bool& given = leading(i) ? startGiven_ : endGiven_;
                    int edge = 0;
                    if (tableDuration(prosody_, leading(i) ? startPause : endPause, edge)) base = given ? 0 : edge;
                    given = true;
                }
                line = "_";
            } else {
                base = phonemeDuration(prosody_, line);
                if (accentState_ < 2) {
                    if (wordLength_ > 13) base = base * 80 / 100;
                    else if (wordLength_ > 9) base = base * 90 / 100;
                }
            }
            currentPhoneme_ = line;
            long duration = static_cast<long>(static_cast<double>(base * stressPercent_) * durationFactor_) / 100;
            line += ' ' + std::to_string(duration);
            char digit = 0;
            int position = 0;
            if (accentState_ == 0) digit = pattern_[0], position = 50, accentState_ = 1;
            else if (accentState_ == 2) digit = pattern_[1], position = 80, accentState_ = 3;
            else if (accentState_ == 3 && lastOfWord) digit = pattern_[2], position = 50;
            int level = digit ? prosody_.pitchLevel(digit) : 0;
            if (level != 0) {
                long hertz = static_cast<long>(static_cast<double>(level) * pitchFactor_ * prosody_.baseFrequency()) / 100;
                double fall = prosody_.declinationFactor(phraseMs_ + static_cast<long>(base) * stressPercent_ * position / 10000);
                if (fall < 1.0) hertz = static_cast<long>(static_cast<double>(hertz) * fall);
                line += ' ' + std::to_string(position) + ' ' + std::to_string(hertz);
            }
            // A pause ends the intonation phrase: the next starts from the top again.
            phraseMs_ = pause ? 0 : phraseMs_ + static_cast<long>(base) * stressPercent_ / 100;
        } else {
            // An empty line closes a word; so does a line of marks without a phoneme.
            line.clear();
            stressPercent_ = 100;
            currentPhoneme_.clear();
        }

        if (!currentPhoneme_.empty()) {
            if (!prosody_.hasDiphone(previous_ + "-" + currentPhoneme_)) {
                if (previous_ == "r2" && prosody_.hasDiphone("r2-_")) out.push_back("_ 50");
                else if (prosody_.hasDiphone(previous_ + "-y")) out.push_back("y 50");
                else out.push_back("_ 50");
            }
            if (!line.empty()) previous_ = currentPhoneme_;
        }
        out.push_back(line);
    }
}

std::vector<std::string> timePhonemes(const Prosody& prosody, const std::vector<std::string>& phonemes, double pitchFactor,
                                      double durationFactor) {
    std::string lastPhoneme;
    PhonemeTimer timer(prosody, lastPhoneme, pitchFactor, durationFactor);
    std::vector<std::string> out;
    timer.add(phonemes, out);
    timer.finish(out);
    return out;
}

}  // namespace tts
