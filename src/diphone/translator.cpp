#include "diphone/translator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "formats/text_case.h"
#include "formats/codepage.h"
#include "platform/directory.h"

namespace diphone {

namespace {

// ---- character classes -------------------------------------------------------

bool isVowel(char c) {
    switch (c) {
        case 'A': case 'E': case 'I': case 'O': case 'U':
        case 'a': case 'e': case 'i': case 'o': case 'u':
            return true;
        default:
            return false;
    }
}
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isConsonant(char c) { return isAsciiLetter(c) && !isVowel(c); }
bool isLetter(char c) { return isAsciiLetter(c); }
bool isMark(char c) { return c == '"' || c == '\'' || c == '^' || c == '`' || c == '~'; }
bool isWordChar(char c) { return isLetter(c) || isMark(c); }
bool isPunctuation(char c) {
    return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
constexpr char upper(char c) { return formats::upperAscii(c); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isUpperVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// ---- accent table --------------------------------------------------------------

// What each byte from 128 up becomes; both the Windows and the DOS positions of the
// accented letters are here. "" is a byte the translator cannot read. The u with a
// diaeresis keeps its mark in both code pages: it is what says the u of agüentar,
// freqüente is sounded.
constexpr std::array<const char*, 128> accentTable = {
    /*128*/ "ss", "u\"", "e'", "a^", "a~", "a`", "a'", "ss",
    /*136*/ "e^", "e\"", "e`", "i\"", "i^", "i`", "a~", "a'",
    /*144*/ "e'", "ae", "-", "o^", "o~", "o`", "u^", "u`",
    /*152*/ "y-", "o~", "u\"", "", "", "", "", "",
    /*160*/ "a'", "i'", "o'", "u'", "nh", "nh", "", "\xA7",
    /*168*/ "?", "", "", "\xAA", "", "!", "\"", "\"",
    /*176*/ "", "", "", "", "", "", "", "",
    /*184*/ "", "", "", "\xBA", "", "", "", "?",
    /*192*/ "a`", "a'", "a^", "a~", "a~", "a", "ae", "ss",
    /*200*/ "e`", "e'", "e^", "e\"", "i`", "i'", "i^", "i\"",
    /*208*/ "", "nh", "o`", "o'", "o^", "o~", "o`", "x",
    /*216*/ "0", "u`", "u'", "u^", "u\"", "", "", "",
    /*224*/ "a`", "a'", "a^", "a~", "a~", "a", "ae", "ss",
    /*232*/ "e`", "e'", "e^", "e\"", "i`", "i'", "i^", "i\"",
    /*240*/ "", "nh", "o`", "o'", "o^", "o~", "o`", "x",
    /*248*/ "0", "u`", "u'", "u^", "u\"", "", "", "",
};

// ---- tables ----------------------------------------------------------------------

struct Rule {
    std::string left, focus, right, output;
};

constexpr int firstChain = ' ';
constexpr int lastChain = '_';
constexpr int chainCount = lastChain - firstChain + 1;   // 64

struct Exception {   // palavra_alias
    std::string word, replacement;
};

int chainOf(char c) {
    int code = static_cast<unsigned char>(c);
    return (code >= firstChain && code <= lastChain) ? code - firstChain : -1;
}

// Calls `line` for each line of the text: at most maxLineLength bytes of it (the rest
// of a longer line is skipped), without its line end ("\n" or "\r\n").
template <typename Fn>
void forEachLine(std::string_view text, Fn line) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r') --stop;
        std::string_view content = text.substr(pos, std::min(stop - pos, maxLineLength));
        if (!line(content)) return;
        pos = next;
    }
}

// Reads the part up to `delimiter`; false (and the rest of the line as the part) when
// the delimiter is missing, which ends the line's parsing.
bool takePart(std::string_view& rest, char delimiter, std::string& part, std::size_t limit) {
    std::size_t at = rest.find(delimiter);
    std::string_view text = rest.substr(0, at);
    part.assign(text.substr(0, std::min(text.size(), limit)));
    if (at == std::string_view::npos) {
        rest = {};
        return false;
    }
    rest.remove_prefix(at + 1);
    return true;
}

bool readFile(const std::string& path, std::string& contents) {
    std::FILE* file = std::fopen(platform::hostPath(path).c_str(), "rb");
    if (!file) return false;
    contents.clear();
    char buffer[8192];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    bool readable = !std::ferror(file);   // a directory opens but cannot be read
    std::fclose(file);
    return readable;
}

// ---- the word ----------------------------------------------------------------------

struct Word {
    std::string text;   // lower case, accents as marks; at most maxWordLength
    int vowels = 0;
    bool accented = false;   // carries a mark other than the diaeresis
};

// The next word of the prepared text from `pos`, or false at its end.
bool nextWord(const std::string& text, std::size_t& pos, Word& word) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) return false;
    word.text.clear();
    word.vowels = 0;
    word.accented = false;
    char c = lower(text[pos++]);
    word.text.push_back(c);
    if (!isLetter(c)) return true;
    if (isVowel(c)) ++word.vowels;
    while (pos < text.size() && isWordChar(text[pos]) && word.text.size() < maxWordLength) {
        char next = lower(text[pos++]);
        if (isVowel(next)) ++word.vowels;
        if (isMark(next) && next != '"') word.accented = true;
        word.text.push_back(next);
    }
    return true;
}

const Exception* findException(const std::vector<Exception>& exceptions, const std::string& word) {
    auto it = std::lower_bound(exceptions.begin(), exceptions.end(), word,
                               [](const Exception& e, const std::string& w) { return e.word < w; });
    return (it != exceptions.end() && it->word == word) ? &*it : nullptr;
}

// Replaces the word from the exception list; a final s or m (plurals, verb endings)
// is set aside, one letter at a time, until the rest is found.
void applyExceptions(const std::vector<Exception>& exceptions, Word& word) {
    std::string stem = word.text;
    std::string suffix;
    while (!stem.empty()) {
        if (const Exception* hit = findException(exceptions, stem)) {
            std::string replaced = hit->replacement + suffix;
            if (replaced.size() > maxWordLength) replaced.resize(maxWordLength);
            word.text = std::move(replaced);
            return;
        }
        char last = stem.back();
        if (last != 's' && last != 'm') return;
        suffix.insert(suffix.begin(), last);
        stem.pop_back();
    }
}

bool spelled(const std::string& word) {
    if (!word.empty() && word[0] == unmappedMark) return true;
    return std::all_of(word.begin(), word.end(), [](char c) { return isConsonant(c) || isPunctuation(c); });
}

void spellWord(const std::string& word, std::string& out) {
    for (char c : word) {
        out += "[ /_";
        out += c;
        out += ']';
    }
}

// ---- context rules ----------------------------------------------------------------

// Positions are 0-based here; -1 and size() lie outside the word.
// stressed: the focus begins with the word's stressed vowel, for the class "!".
bool rightMatches(const std::string& ctx, const std::string& w, long q, bool stressed) {
    const long n = static_cast<long>(w.size());
    auto inside = [&](long i) { return i >= 0 && i < n; };
    for (char r : ctx) {
        switch (r) {
            case '!':
                // Vowel quality often hangs on stress alone (cAma but camAda, jAnEla), and
                // contexts compare letters upper-cased, so stress is asked for by name.
                if (!stressed) return false;
                break;
            case '%':
                if (inside(q)) return false;
                break;
            case '#':
                if (!inside(q) || !(isVowel(w[q]) || isMark(w[q]))) return false;
                while (inside(q) && (isVowel(w[q]) || isMark(w[q]))) ++q;
                break;
            case '&': {
                if (!inside(q)) return false;
                char c = upper(w[q]);
                if (c != 'L' && c != 'M' && c != 'N' && c != 'R' && c != 'Z') return false;
                ++q;
                break;
            }
            case '*': {
                if (!inside(q)) return false;
                char c = upper(w[q]);
                if (!isConsonant(c) || c == 'R' || c == 'L') return false;
                break;
            }
            case '+': {
                if (!inside(q)) return false;
                char c = upper(w[q]);
                if (c != 'E' && c != 'I') return false;
                ++q;
                if (inside(q) && isMark(w[q])) ++q;
                break;
            }
            case '[':
                if (inside(q) && !(isConsonant(w[q]) && upper(w[q]) != 'H')) return false;
                break;
            case '\\':
                if (inside(q) && upper(w[q]) == 'S') ++q;
                break;
            default:
                if (!inside(q) || upper(w[q]) != r) return false;
                ++q;
                break;
        }
    }
    return true;
}

bool leftMatches(const std::string& ctx, const std::string& w, long q) {
    const long n = static_cast<long>(w.size());
    auto inside = [&](long i) { return i >= 0 && i < n; };
    for (auto it = ctx.rbegin(); it != ctx.rend(); ++it) {
        char r = *it;
        switch (r) {
            case '%':
                if (inside(q)) return false;
                break;
            case '#':
                if (!inside(q) || !(isVowel(w[q]) || isMark(w[q]))) return false;
                while (inside(q) && (isVowel(w[q]) || isMark(w[q]))) --q;
                break;
            case ']': {
                if (!inside(q)) return false;
                char c = upper(w[q]);
                if (c == 'A' || c == 'O') {
                    --q;
                } else if (isMark(w[q]) && inside(q - 1) && (upper(w[q - 1]) == 'A' || upper(w[q - 1]) == 'O')) {
                    q -= 2;
                } else {
                    return false;
                }
                break;
            }
            case '_':
                if (!inside(q)) break;   // the start of the word
                if (isVowel(w[q])) {
                    --q;
                } else if (isMark(w[q]) && inside(q - 1) && isVowel(w[q - 1])) {
                    q -= 2;
                } else {
                    return false;
                }
                break;
            case '|': {
                if (!inside(q)) return false;
                char c = upper(w[q]);
                if (c != 'N' && c != 'R' && c != 'S') return false;
                --q;
                break;
            }
            default:
                if (!inside(q) || upper(w[q]) != r) return false;
                --q;
                break;
        }
    }
    return true;
}

bool focusMatches(const std::string& focus, const std::string& w, std::size_t p) {
    if (p + focus.size() > w.size()) return false;
    for (std::size_t k = 0; k < focus.size(); ++k)
        if (focus[k] != upper(w[p + k])) return false;
    return true;
}

void applyRules(const std::array<std::vector<Rule>, chainCount>& chains, const std::string& w, std::string& out) {
    out += '[';
    std::size_t p = 0;
    while (p < w.size()) {
        char c = upper(w[p]);
        std::string unit = " /_";
        unit += c;
        std::size_t step = 1;
        int chain = chainOf(c);
        if (chain >= 0) {
            for (const Rule& rule : chains[chain]) {
                if (focusMatches(rule.focus, w, p) && leftMatches(rule.left, w, static_cast<long>(p) - 1) &&
                    rightMatches(rule.right, w, static_cast<long>(p + rule.focus.size()), isUpperVowel(w[p]))) {
                    unit = rule.output;
                    step = rule.focus.size();
                    break;
                }
            }
        }
        if (isUpperVowel(w[p])) {
            auto v = std::find_if(unit.begin(), unit.end(), isVowel);
            if (v != unit.end()) *v = upper(*v);
        }
        out += unit;
        p += step;
        if (p < w.size()) out += '/';
    }
    out += ']';
}

}  // namespace

struct TranslatorTables {
    std::array<std::vector<Rule>, chainCount> chains;
    std::vector<Exception> exceptions;   // sorted by word, byte order
};

Translator::Translator() : tables_(std::make_unique<TranslatorTables>()) {}
Translator::~Translator() = default;
Translator::Translator(Translator&&) noexcept = default;
Translator& Translator::operator=(Translator&&) noexcept = default;

// ---- loading --------------------------------------------------------------------------

void Translator::freeRules() {
    for (auto& chain : tables_->chains) {
        chain.clear();
        chain.shrink_to_fit();
    }
}

void Translator::loadRulesText(std::string_view text) {
    freeRules();
    tables_->exceptions.clear();
    forEachLine(text, [this](std::string_view rest) {
        Rule rule;
        if (takePart(rest, '(', rule.left, maxContextLength) && takePart(rest, ')', rule.focus, maxContextLength) &&
            takePart(rest, '=', rule.right, maxContextLength))
            takePart(rest, '|', rule.output, maxOutputLength);
        if (rule.focus.empty()) return true;
        int chain = chainOf(rule.focus[0]);
        if (chain >= 0) tables_->chains[chain].push_back(std::move(rule));
        return true;
    });
}

bool Translator::loadRules(const std::string& path) {
    std::string contents;
    if (!readFile(path, contents)) {
        freeRules();
        tables_->exceptions.clear();
        return false;
    }
    loadRulesText(contents);
    return true;
}

void Translator::loadExceptionsText(std::string_view text) {
    std::vector<Exception>& exceptions = tables_->exceptions;
    exceptions.clear();
    forEachLine(text, [&exceptions](std::string_view line) {
        if (line.empty()) return true;
        Exception e;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            e.word.assign(line);
            e.word += '|';
        } else {
            e.word.assign(line.substr(0, eq));
            std::string_view rest = line.substr(eq + 1);
            e.replacement.assign(rest.substr(0, rest.find('|')));
        }
        exceptions.push_back(std::move(e));
        return exceptions.size() < maxExceptions;
    });
    // Byte order; for a word written twice the first line wins.
    std::stable_sort(exceptions.begin(), exceptions.end(),
                     [](const Exception& a, const Exception& b) { return a.word < b.word; });
}

bool Translator::loadExceptions(const std::string& path) {
    std::string contents;
    if (!readFile(path, contents)) {
        tables_->exceptions.clear();
        return false;
    }
    loadExceptionsText(contents);
    return true;
}

std::size_t Translator::ruleCount() const {
    std::size_t n = 0;
    for (const auto& chain : tables_->chains) n += chain.size();
    return n;
}

std::size_t Translator::exceptionCount() const { return tables_->exceptions.size(); }

// ---- translation ----------------------------------------------------------------------

std::string preTranslate(const std::string& text) {
    std::string t = text;   // w and y are replaced in place, so later checks see them
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        bool letterBefore = i > 0 && isLetter(t[i - 1]);
        bool letterAfter = i + 1 < t.size() && isLetter(t[i + 1]);
        if ((c == 'W' || c == 'w') && (letterBefore || letterAfter)) t[i] = c = 'u';
        if ((c == 'Y' || c == 'y') && (letterBefore || letterAfter)) t[i] = c = 'i';
        if (c == '\'' && i > 0 && (t[i - 1] == 'd' || t[i - 1] == 'D')) continue;
        unsigned char code = static_cast<unsigned char>(c);
        const char* piece = "";
        char single[2] = {c, '\0'};
        if (code >= 128) {
            piece = accentTable[code - 128];
        } else if (code >= 32) {
            piece = single;
        }
        if (*piece == '\0') {
            out += ' ';
            out += unmappedMark;
            out += ' ';
        } else {
            out += piece;
        }
    }
    return out;
}

void markStress(std::string& w, bool accented, int vowels) {
    // The diaeresis only says a u is sounded; the stress is found as if it were not
    // written (agu"Entar, lingu"Issa) and the mark goes back in its place.
    if (w.find('"') != std::string::npos) {
        std::string bare;
        std::vector<std::size_t> where;
        for (std::size_t i = 0; i < w.size(); ++i)
            if (w[i] != '"') {
                bare += w[i];
                where.push_back(i);
            }
        markStress(bare, accented, vowels);
        for (std::size_t k = 0; k < bare.size(); ++k) w[where[k]] = bare[k];
        return;
    }
    if (accented || vowels == 0 || (vowels == 1 && (w.empty() || w.back() != 'l'))) return;
    // An exception that wrote an upper-case vowel has chosen the stress already; a
    // second mark (we'bI for web) would stretch two syllables.
    if (std::any_of(w.begin(), w.end(), isUpperVowel)) return;
    enum class State { Start, FinalVowel, FinalIU, FinalConsonant, FinalM, FinalS, InnerIU };
    auto in = [](char c, const char* set) { return c != '\0' && std::string_view(set).find(c) != std::string_view::npos; };
    const long n = static_cast<long>(w.size());
    auto at = [&](long i) { return (i >= 0 && i < n) ? w[i] : '\0'; };
    State state = State::Start;
    for (long i = n - 1; i >= 0; --i) {
        const char L = w[i];
        const bool afterGQ = L == 'u' && in(at(i - 1), "gq");
        long mark = -1;
        switch (state) {
            case State::Start:
                if (in(L, "aeo")) state = State::FinalVowel;
                else if (in(L, "iu")) state = State::FinalIU;
                else if (in(L, "lnrxz")) state = State::FinalConsonant;
                else if (L == 'm') state = State::FinalM;
                else if (L == 's') state = State::FinalS;
                break;
            case State::FinalConsonant:
                if (isVowel(L)) mark = i;
                break;
            case State::FinalM:
                if (in(L, "ae")) state = State::FinalVowel;
                else if (in(L, "iu")) state = State::FinalIU;
                else if (L == 'o') mark = i;
                break;
            case State::FinalS:
                if (in(L, "aeo")) state = State::FinalVowel;
                else if (in(L, "iu")) state = State::FinalIU;
                break;
            case State::FinalIU:
                mark = (isConsonant(L) || afterGQ) ? i + 1 : i;
                break;
            case State::FinalVowel:
                if (in(L, "aeo")) mark = i;
                else if (in(L, "iu")) state = State::InnerIU;
                break;
            case State::InnerIU: {
                // The u of gue, gui, que, qui is silent: the stress lies before it
                // (tOque, fIquem, gAlguem), so the scan goes on past "gu" / "qu".
                if (in(L, "gq") && at(i + 1) == 'u' && in(at(i + 2), "ei")) {
                    state = State::FinalVowel;
                    break;
                }
                if (isConsonant(L) || afterGQ) {
                    mark = i + 1;
                    break;
                }
                // An i or u before a consonant that closes its syllable keeps the stress
                // (ra-i-nha, ca-in-do).
                char N = at(i + 2), next = at(i + 3);
                bool closes = in(N, "lmnrz") &&
                              ((N == 'n' && next == 'h') || (N == 'r' && next == 'r') ||
                               (isConsonant(next) && next != 'h'));
                mark = closes ? i + 1 : i;
                break;
            }
        }
        if (mark >= 0) {
            // A decision reached at the first letter marks too: a word left without its
            // stressed vowel (Ana, liga, pinta) would be played shortened throughout.
            if (mark < n) w[mark] = upper(w[mark]);
            return;
        }
    }
    // The scan ran out while an i or u opened the word before a vowel: that i or u
    // is the stressed one (uva, ia).
    if (state == State::InnerIU) w[0] = upper(w[0]);
}

std::string Translator::translateText(const std::string& text) const {
    const std::string prepared = preTranslate(text);
    std::string out;
    std::size_t pos = 0;
    Word word;
    while (nextWord(prepared, pos, word)) {
        applyExceptions(tables_->exceptions, word);
        markStress(word.text, word.accented, word.vowels);
        if (spelled(word.text)) spellWord(word.text, out);
        else applyRules(tables_->chains, word.text, out);
    }
    return out;
}

}  // namespace diphone
