// The prosody of the engine, driven by two data files.
//
// The prosody file gives every phoneme its default duration, gives key words a
// two-letter prosody key, and lists intonation patterns: for a word with a given
// key between given neighbours, three pitch levels (start of the word, stressed
// syllable, end of the word), with the base frequency and the table of levels.
// The diphone list names the phoneme pairs the voice holds, so that the timing
// step can put a short filler between two phonemes the voice cannot join.
//
// This module also tags the preprocessed text, word by word, with its keys and
// chooses each word's pattern from its own key and its neighbours'.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tts {

constexpr std::size_t maxDurations = 100;
constexpr std::size_t maxKeys = 1000;
constexpr std::size_t maxPatterns = 300;
constexpr int defaultBaseFrequency = 230;

struct TChave {
    std::string word;   // upper case
    std::string key;    // two characters, upper case
};

struct TProsodia {
    std::string previousKey, ownKey, nextKey;   // empty matches any key
    std::string pattern;                        // three digits; the first may be "?"
};

// The pitch falls across an intonation phrase (from one pause to the next): by a
// share per second of speech, never by more than a greatest share. None unless the
// prosody file says so ("DECLINAÇÃO=8,20" in its patterns' section).
struct Declination {
    int percentPerSecond = 0;
    int mostPercent = 0;
};

// Keys the tagging gives: a question word ("onde", "quando"), a function word that
// also asks ("que", as in "o que"), and the question mark of a sentence that opens
// with either, whose end falls as a statement's does.
inline const std::string questionWordKey = "QU";
inline const std::string questionFunctionKey = "QF";
inline const std::string whQuestionKey = "?Q";

struct PhonemeDuration {
    std::string name;
    int milliseconds = 0;
};

// The prosody file's tables and the diphone list of one engine, and the tagging and
// the choice of patterns they drive.
class Prosody {
public:
    // Empties the tables, sets the base frequency to its default and reads the file.
    // Every failure shows its message and returns false.
    bool loadProsody(const std::string& fileName);
    // The same from text in memory (tests, fuzzing).
    bool loadProsodyText(const std::string& text);

    bool loadDiphoneList(const std::string& fileName);
    void loadDiphoneListText(const std::string& text);
    void releaseDiphoneList();
    bool hasDiphone(const std::string& pair) const;   // "left-right", without regard to case
    std::size_t diphoneCount() const;

    std::string findKey(const std::string& word) const;
    std::vector<std::string> tagWords(const std::string& text) const;
    std::vector<std::string> choosePatterns(const std::vector<std::string>& tagged) const;

    // What the timing step reads.
    const std::vector<PhonemeDuration>& durationTable() const { return durations_; }
    int baseFrequency() const { return baseHertz_; }
    int pitchLevel(char digit) const;   // 0 for anything but "0" to "9"
    // What the pitch is multiplied by, this long after the start of an intonation
    // phrase (milliseconds at the table's durations, before the speed is applied).
    double declinationFactor(long elapsedMs) const;
    const std::vector<TChave>& keyTable() const { return keys_; }
    const std::vector<TProsodia>& patternTable() const { return patterns_; }

private:
    struct Reader;   // the prosody file's sections, read into these tables
    void clearProsody();
    void loadDiphoneLines(const std::vector<std::string>& lines);

    std::vector<PhonemeDuration> durations_;
    std::vector<TChave> keys_;
    std::vector<TProsodia> patterns_;
    int baseHertz_ = defaultBaseFrequency;
    std::array<int, 10> levels_{};
    Declination declination_;
    std::vector<std::string> diphones_;   // folded to upper case, sorted
};

}  // namespace tts
