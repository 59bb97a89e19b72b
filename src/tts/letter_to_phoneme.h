// Letters to phonemes: the pattern-tagged words become phoneme lines for the timing
// step. A word is first looked up in the exception dictionary, which may respell
// it; its stressed vowel is found unless it is a short or function word; context
// rules from the rule file then turn it, letter group by letter group, into
// phoneme names of the voice, with a stress mark before the first phoneme of the
// stressed vowel. Punctuation becomes pauses, and a word-final r2 or s2 is softened
// when the next word begins with a vowel.
//
// Phoneme list lines: a word marker ";" + pattern line; a phoneme line, optionally
// ">" (stress) and then "\xA8" (a syllable begins), followed by a name or a pause
// "_" (with its own duration after a blank); an empty line closing a word.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tts {

constexpr std::size_t maxExceptions = 15000;
constexpr char syllableMark = '\xA8';

struct Rule {
    std::string left, focus, right, output;
};

// The rule file's context rules and the exception dictionary, as one engine loaded them.
class LetterRules {
public:
    // Empties every chain, then reads the rule file. False only when it cannot be opened.
    bool loadRuleFile(const std::string& fileName);
    void loadRuleText(const std::string& text);
    // Empties the dictionary, then reads it. False only when it cannot be opened.
    bool loadExceptionFile(const std::string& fileName);
    void loadExceptionText(const std::string& text);
    void releaseRules();
    std::size_t ruleCount() const;
    std::size_t exceptionCount() const;

    std::string findException(const std::string& word) const;
    // Appends the word's phoneme lines; `stressed` is the 1-based letter of the stress,
    // 0 for none.
    void phonetizeWord(const std::string& word, int stressed, std::vector<std::string>& list) const;
    std::vector<std::string> buildPhonemeList(const std::vector<std::string>& patternLines) const;

private:
    struct Exception {
        std::string key, replacement;
    };
    std::array<std::vector<Rule>, 256> chains_;   // by the focus's first character; codes below 32 stay empty
    std::vector<Exception> exceptions_;           // sorted by key
    std::size_t exceptionsRead_ = 0;   // entries counted towards the limit, including those that never match
    std::size_t longestKey_ = 0;
};

bool isUnstressedWord(const std::string& word);

}  // namespace tts
