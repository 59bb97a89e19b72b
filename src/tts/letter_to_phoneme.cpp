#include "tts/letter_to_phoneme.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "tts/stressed_vowel.h"
#include "tts/text.h"

namespace tts {

namespace {

constexpr std::size_t contextCapacity = 5, focusCapacity = 5, outputCapacity = 20, emittedOutput = 11;
constexpr std::size_t exceptionLineCapacity = 255;

bool oneOf(char c, const char* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Letter classes, on letters already in upper case.
bool isVowel(char c) { return oneOf(c, "AEIOU\xC0\xC1\xC2\xC3\xC9\xCA\xCC\xCD\xD3\xD4\xD5\xD9\xDA\xDC"); }
bool isConsonant(char c) { return oneOf(c, "BCDFGHJKLMNPQRSTVWXYZ\xC7\xD1"); }
bool isBackVowel(char c) { return oneOf(c, "AO\xC1\xC2\xD3\xD4"); }
bool isFrontVowel(char c) { return oneOf(c, "EI\xC9\xCD"); }
bool isContinuant(char c) { return oneOf(c, "LMNRZ"); }
bool isFinalConsonant(char c) { return oneOf(c, "NRS"); }

// The left context, read from its last character backwards from the letter before
// the focus. `at` is the position examined; -1 is before the word.
bool leftMatches(const std::string& context, const std::string& word, long at) {
    for (std::size_t k = context.size(); k-- > 0;) {
        char symbol = context[k];
        bool inWord = at >= 0;
        char letter = inWord ? upperChar(word[static_cast<std::size_t>(at)]) : '\0';
        switch (symbol) {
            case '%':
                if (inWord) return false;
                break;
            case '_':
                if (inWord) {
                    if (!isVowel(letter)) return false;
                    --at;
                }
                break;
            case '#':
            case ']':
            case '|': {
                bool ok = inWord && (symbol == '#'   ? isVowel(letter)
                                     : symbol == ']' ? isBackVowel(letter)
                                                     : isFinalConsonant(letter));
                if (!ok) return false;
                --at;
                break;
            }
            default:
                if (!inWord || letter != symbol) return false;
                --at;
        }
    }
    return true;
}

// The right context, read forwards from the letter after the focus. "!" asks for
// the focus to begin at the word's stressed letter (no letter can be "!").
bool rightMatches(const std::string& context, const std::string& word, std::size_t at, bool stressedFocus) {
    for (char symbol : context) {
        bool inWord = at < word.size();
        char letter = inWord ? upperChar(word[at]) : '\0';
        switch (symbol) {
            case '%':
                if (inWord) return false;
                break;
            case '*':
                if (!inWord || !isConsonant(letter) || letter == 'L' || letter == 'R') return false;
                break;
            case '[':
                if (inWord && (!isConsonant(letter) || letter == 'H')) return false;
                break;
            case '\\':
                if (inWord && letter == 'S') ++at;
                break;
            case '!':
                if (!stressedFocus) return false;
                break;
            case '#':
            case '&':
            case '+': {
                bool ok = inWord && (symbol == '#'   ? isVowel(letter)
                                     : symbol == '&' ? isContinuant(letter)
                                                     : isFrontVowel(letter));
                if (!ok) return false;
                ++at;
                break;
            }
            default:
                if (!inWord || letter != symbol) return false;
                ++at;
        }
    }
    return true;
}

bool focusMatches(const std::string& focus, const std::string& word, std::size_t at) {
    if (word.size() - at < focus.size()) return false;
    for (std::size_t k = 0; k < focus.size(); ++k)
        if (upperChar(word[at + k]) != focus[k]) return false;
    return true;
}

// One part of a rule line: the text from `from` to the delimiter (or the end), cut
// to its capacity. `from` moves past the delimiter; npos once one was missing.
std::string part(const std::string& line, std::size_t& from, char delimiter, std::size_t capacity) {
    if (from == std::string::npos) return {};
    std::size_t end = delimiter ? line.find(delimiter, from) : std::string::npos;
    std::string text = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? std::string::npos : end + 1;
    return text.substr(0, capacity);
}

bool onlyMarks(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '>' || c == syllableMark; });
}

}  // namespace

void LetterRules::releaseRules() {
    for (auto& chain : chains_) chain.clear();
}

void LetterRules::loadRuleText(const std::string& text) {
    releaseRules();
    for (const std::string& line : splitLines(text)) {
        if (line.empty() || line[0] == ';') continue;
        std::size_t from = 0;
        Rule rule;
        rule.left = part(line, from, '(', contextCapacity);
        rule.focus = part(line, from, ')', focusCapacity);
        rule.right = part(line, from, '=', contextCapacity);
        rule.output = part(line, from, '|', outputCapacity);
        if (rule.focus.empty()) continue;
        unsigned char first = static_cast<unsigned char>(rule.focus[0]);
        if (first >= 32) chains_[first].push_back(std::move(rule));
    }
}

bool LetterRules::loadRuleFile(const std::string& fileName) {
    std::string text;
    releaseRules();
    if (!readTextFile(fileName, text)) return false;
    loadRuleText(text);
    return true;
}

std::size_t LetterRules::ruleCount() const {
    std::size_t n = 0;
    for (const auto& chain : chains_) n += chain.size();
    return n;
}

void LetterRules::loadExceptionText(const std::string& text) {
    exceptions_.clear();
    exceptionsRead_ = 0;
    for (const std::string& raw : splitLines(text)) {
        if (exceptionsRead_ == maxExceptions) break;
        std::string line = upperText(raw.substr(0, exceptionLineCapacity));
        if (line.empty()) continue;
        ++exceptionsRead_;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;   // an entry that can never match
        std::size_t bar = line.find('|', eq + 1);
        exceptions_.push_back({line.substr(0, eq), line.substr(eq + 1, bar == std::string::npos ? std::string::npos : bar - eq - 1)});
    }
    std::stable_sort(exceptions_.begin(), exceptions_.end(), [](const Exception& a, const Exception& b) { return a.key < b.key; });
    longestKey_ = 0;
    for (const Exception& e : exceptions_) longestKey_ = std::max(longestKey_, e.key.size());
}

bool LetterRules::loadExceptionFile(const std::string& fileName) {
    std::string text;
    loadExceptionText("");
    if (!readTextFile(fileName, text)) return false;
    loadExceptionText(text);
    return true;
}

std::size_t LetterRules::exceptionCount() const { return exceptionsRead_; }

std::string LetterRules::findException(const std::string& word) const {
    // The stem is the word without the S and M letters taken off its end; no key is
    // longer than a line of the file, so longer stems are not looked up.
    std::size_t stem = word.size();
    while (stem > 0) {
        if (stem <= longestKey_) {
            std::string_view key(word.data(), stem);
            auto it = std::lower_bound(exceptions_.begin(), exceptions_.end(), key,
                                       [](const Exception& e, std::string_view k) { return std::string_view(e.key) < k; });
            if (it != exceptions_.end() && it->key == key) return it->replacement + word.substr(stem);
        }
        char last = word[stem - 1];
        if (last != 'S' && last != 'M') break;
        --stem;
    }
    return word;
}

bool isUnstressedWord(const std::string& word) {
    static const std::string nao = fromUtf8("NÃO");
    return word.size() < 3 || word == "POR" || word == "DAS" || word == "DOS" || word == "COM" || word == nao ||
           word == "SIM";
}

void LetterRules::phonetizeWord(const std::string& word, int stressed, std::vector<std::string>& list) const {
    // Once the mark is placed no later letter may take it, however long the word.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t s = stressed < 1 ? none : static_cast<std::size_t>(stressed);
    const std::size_t stressedLetter = s;
    std::string pending;
    // A line made only of marks would carry no phoneme: the marks wait for the next one.
    auto flush = [&] {
        if (pending.empty() || onlyMarks(pending)) return;
        list.push_back(pending);
        pending.clear();
    };
    std::size_t p = 1;
    while (p <= word.size()) {
        const Rule* found = nullptr;
        for (const Rule& rule : chains_[static_cast<unsigned char>(word[p - 1])]) {
            if (focusMatches(rule.focus, word, p - 1) && leftMatches(rule.left, word, static_cast<long>(p) - 2) &&
                rightMatches(rule.right, word, p - 1 + rule.focus.size(), p == stressedLetter)) {
                found = &rule;
                break;
            }
        }
        if (!found) {
            ++p;
            continue;
        }
        std::string output = found->output.substr(0, emittedOutput);
        for (char c : output) {
            if (p >= s) {
                pending += '>';
                s = none;
            }
            if (c == '&') flush();
            else pending += c;
        }
        if (!output.empty()) flush();
        p += found->focus.size();
    }
    list.push_back(onlyMarks(pending) ? std::string() : pending);
}

std::vector<std::string> LetterRules::buildPhonemeList(const std::vector<std::string>& patternLines) const {
    std::vector<std::string> list;
    for (const std::string& line : patternLines) {
        list.push_back(";" + line);
        std::string word = upperText(line.size() > 4 ? line.substr(4) : std::string());
        if (word.empty()) {
            list.push_back("__");
            list.push_back("");
        } else if (oneOf(word[0], " !(),.:;?")) {
            if (word[0] != ' ') list.push_back(std::string("_") + word[0]);
        } else {
            std::string w = findException(word);
            phonetizeWord(w, isUnstressedWord(w) ? 0 : stressedVowel(w), list);
        }
    }
    list.push_back("__");

    // Liaison: a word-final r2 or s2 before a word that begins with a vowel.
    auto isMarker = [](const std::string& l) { return l.size() >= 5 && l[0] == ';' && l[4] == '|'; };
    for (std::size_t i = 3; i + 1 < list.size(); ++i) {
        if (!isMarker(list[i])) continue;
        std::string first = list[i + 1];
        if (!first.empty() && first[0] == syllableMark) first.erase(0, 1);
        if (!first.empty() && oneOf(first[0], "aeiouwy")) {
            std::string& last = list[i - 2];
            if (last == "r2") last = "r";
            else if (last == "s2") last = "z";
        }
        ++i;
    }
    return list;
}

}  // namespace tts
