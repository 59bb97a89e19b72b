#include "tts/phoneme_timing.h"

#include "tts/letter_to_phoneme.h"
#include "tts/prosody.h"
#include "tts/text.h"

namespace tts {

namespace {
// The last phoneme timed, kept from one utterance to the next.
std::string currentPhoneme;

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
}  // namespace

int phonemeDuration(const std::string& name) {
    for (const PhonemeDuration& d : durationTable())
        if (d.name == name) return d.milliseconds;
    return 100;
}

std::vector<std::string> timePhonemes(const std::vector<std::string>& phonemes, double pitchFactor, double durationFactor) {
    std::vector<std::string> out;
    out.reserve(phonemes.size() + phonemes.size() / 4);
    int stressPercent = 100, accentState = 0;
    std::size_t wordLength = 0;
    std::string pattern = "555", previous = "_";
    long phraseMs = 0;   // speech since the last pause, at the table's durations

    for (std::size_t i = 0; i < phonemes.size(); ++i) {
        std::string line = phonemes[i];
        bool lastOfWord = i + 1 == phonemes.size() || phonemes[i + 1].empty();
        if (!line.empty() && line[0] == ';' && line.size() >= 5 && line[4] == '|') {
            pattern = line.substr(1, 3);
            line.erase(1, 4);
            wordLength = line.size();
            accentState = 0;
        } else if (line.find_first_not_of(std::string(">") + syllableMark) != std::string::npos) {
            removeMarks(line, stressPercent, accentState);
            int base;
            bool pause = line[0] == '_';
            if (pause) {
                if (line == "_") base = 100;
                else if (line.size() > 1 && line[1] == ' ') {
                    if (!readInteger(line.substr(2), base)) base = 100;
                } else base = phonemeDuration(line);
                line = "_";
            } else {
                base = phonemeDuration(line);
                if (accentState < 2) {
                    if (wordLength > 13) base = base * 80 / 100;
                    else if (wordLength > 9) base = base * 90 / 100;
                }
            }
            currentPhoneme = line;
            long duration = static_cast<long>(static_cast<double>(base * stressPercent) * durationFactor) / 100;
            line += ' ' + std::to_string(duration);
            char digit = 0;
            int position = 0;
            if (accentState == 0) digit = pattern[0], position = 50, accentState = 1;
            else if (accentState == 2) digit = pattern[1], position = 80, accentState = 3;
            else if (accentState == 3 && lastOfWord) digit = pattern[2], position = 50;
            int level = digit ? pitchLevel(digit) : 0;
            if (level != 0) {
                long hertz = static_cast<long>(static_cast<double>(level) * pitchFactor * baseFrequency()) / 100;
                double fall = declinationFactor(phraseMs + static_cast<long>(base) * stressPercent * position / 10000);
                if (fall < 1.0) hertz = static_cast<long>(static_cast<double>(hertz) * fall);
                line += ' ' + std::to_string(position) + ' ' + std::to_string(hertz);
            }
            // A pause ends the intonation phrase: the next starts from the top again.
            phraseMs = pause ? 0 : phraseMs + static_cast<long>(base) * stressPercent / 100;
        } else {
            // An empty line closes a word; so does a line of marks without a phoneme.
            line.clear();
            stressPercent = 100;
            currentPhoneme.clear();
        }

        if (!currentPhoneme.empty()) {
            if (!hasDiphone(previous + "-" + currentPhoneme)) {
                if (previous == "r2" && hasDiphone("r2-_")) out.push_back("_ 50");
                else if (hasDiphone(previous + "-y")) out.push_back("y 50");
                else out.push_back("_ 50");
            }
            if (!line.empty()) previous = currentPhoneme;
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace tts
