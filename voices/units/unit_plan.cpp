#include "unit_plan.h"

#include <map>
#include <string_view>

namespace unitbuilder {

namespace {

enum class Quality { Oral, Closed, Nasal };
enum class Kind { Consonant, Vowel, Glide };

struct Symbol {
    Kind kind;
    std::string text;  // the phonetic symbol, upper case ("K", "TCH", "A", "Y")
};

bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Cuts the name's body into phonetic symbols; the groups are one symbol each.
bool tokenize(std::string_view body, std::vector<Symbol>& out) {
    static const char* const groups[] = {"TCH", "DJ", "NH", "RR", "KS"};
    std::size_t i = 0;
    while (i < body.size()) {
        bool grouped = false;
        for (const char* g : groups) {
            if (startsWith(body.substr(i), g)) {
                out.push_back({Kind::Consonant, g});
                i += std::string_view(g).size();
                grouped = true;
                break;
            }
        }
        if (grouped) continue;
        char c = body[i++];
        if (std::string_view("AEIOU").find(c) != std::string_view::npos)
            out.push_back({Kind::Vowel, std::string(1, c)});
        else if (c == 'W' || c == 'Y')
            out.push_back({Kind::Glide, std::string(1, c)});
        else if (std::string_view("BCDFGJKLMNPQRSTVXZ").find(c) != std::string_view::npos)
            out.push_back({Kind::Consonant, std::string(1, c)});
        else
            return false;
    }
    return true;
}

// The engine's phonemes for a consonant. An r that begins a syllable is the tap;
// one that closes it is the engine's own syllable-final r. The strong r ("RR") is
// the velar fricative of Rio and most of Brazil.
std::vector<std::string> consonant(const std::string& s, bool closing) {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"B", {"b"}},   {"C", {"k"}},    {"D", {"d"}},    {"F", {"f"}},    {"G", {"g"}},  {"J", {"Z"}},
        {"K", {"k"}},   {"L", {"l"}},    {"M", {"m"}},    {"N", {"n"}},    {"P", {"p"}},  {"Q", {"k"}},
        {"S", {"s"}},   {"T", {"t"}},    {"V", {"v"}},    {"X", {"S"}},    {"Z", {"z"}},  {"TCH", {"tS"}},
        {"DJ", {"dZ"}}, {"NH", {"n^"}},  {"RR", {"x"}},   {"KS", {"k", "s"}}};
    if (s == "R") return {closing ? "r" : "*"};
    return table.at(s);
}

std::string glide(const std::string& s) { return s == "Y" ? "j" : "w"; }

// A vowel of the given quality, with the glide after it if there is one. Where the
// engine has the diphthong as one phoneme it is used, so its glide is its own.
std::vector<std::string> nucleus(char vowel, Quality q, const std::string& after) {
    static const std::map<std::string, std::vector<std::string>> diphthongs = {
        {"AY0", {"aI"}},       {"AW0", {"aU"}},  {"EY0", {"EI"}}, {"EW0", {"EU"}}, {"OY0", {"OI"}},
        {"IW0", {"iU"}},       {"UY0", {"uI"}},  {"UW0", {"u", "U"}},
        {"EY1", {"eI"}},       {"EW1", {"eU"}},  {"OY1", {"oI"}}, {"OW1", {"o", "U"}}, {"IW1", {"iU"}},
        {"UY1", {"uI"}},       {"UW1", {"u", "U"}},
        {"AY2", {"&~", "y"}},  {"AW2", {"&U~"}}};
    static const std::map<char, std::string> oral = {{'A', "a"}, {'E', "E"}, {'I', "i"}, {'O', "O"}, {'U', "u"}};
    static const std::map<char, std::string> closed = {{'A', "&"}, {'E', "e"}, {'I', "i"}, {'O', "o"}, {'U', "u"}};
    static const std::map<char, std::string> nasal = {{'A', "&~"}, {'E', "e~"}, {'I', "i~"}, {'O', "o~"}, {'U', "u~"}};
    const std::map<char, std::string>& plain = q == Quality::Oral ? oral : q == Quality::Closed ? closed : nasal;
    if (after.empty()) return {plain.at(vowel)};
    auto d = diphthongs.find(std::string(1, vowel) + after + static_cast<char>('0' + static_cast<int>(q)));
    if (d != diphthongs.end()) return d->second;
    return {plain.at(vowel), glide(after)};
}

bool voicelessStop(const std::string& phoneme) {
    return phoneme == "p" || phoneme == "t" || phoneme == "k" || phoneme == "tS";
}

// How long an onset may last, in seconds at 170 words a minute: about what the
// voice gives it between two vowels, a glide after a stop a little less (the «u»
// of «quando» is a quick movement, not a vowel).
double onsetLimit(const std::string& phoneme) {
    if (phoneme == "m" || phoneme == "n" || phoneme == "l") return 0.075;
    if (phoneme == "n^" || phoneme == "l^") return 0.100;
    if (phoneme == "w" || phoneme == "j") return 0.055;
    return 0;
}

void add(UnitPlan& plan, const std::vector<std::string>& phonemes, bool stressed = false, bool onset = false) {
    if (stressed) plan.phonemes += "'";
    for (const std::string& p : phonemes) {
        plan.phonemes += p;
        plan.expected.push_back(p);
        plan.longest.push_back(onset ? onsetLimit(p) : 0);
    }
}

// Consonants and glides with nothing to lean on: said between two open vowels and
// cut out of them, which is how they sound inside a word.
void between(UnitPlan& plan, const std::vector<Symbol>& symbols) {
    add(plan, {"a"}, true);
    for (const Symbol& s : symbols)
        add(plan, s.kind == Kind::Glide ? std::vector<std::string>{glide(s.text)} : consonant(s.text, false));
    plan.last = plan.expected.size() - 1;
    add(plan, {"a"});
    plan.first = 1;
    plan.shape = Shape::Short;
}

}  // namespace

bool planUnit(const std::string& name, UnitPlan& plan, std::string& error) {
    plan = {};
    if (name.size() < 2 || name[0] != '$') {
        error = "not a unit name";
        return false;
    }
    std::string_view body = std::string_view(name).substr(1);

    // The nasal tail, and the marks standing alone (a closed or nasal vowel mark with
    // no vowel before it): a velar nasal murmur, and a short closed a.
    if (body == "NN" || body == "TIL") {
        add(plan, {"&~"}, true);
        add(plan, {"N"});
        plan.first = plan.last = 1;
        plan.shape = Shape::Short;
        return true;
    }
    if (body == "CIRC") {
        add(plan, {"&"}, true);
        plan.shape = Shape::Head;
        return true;
    }

    Quality quality = Quality::Oral;
    if (endsWith(body, "CIRC")) {
        quality = Quality::Closed;
        body.remove_suffix(4);
    } else if (endsWith(body, "TIL")) {
        quality = Quality::Nasal;
        body.remove_suffix(3);
    }
    std::vector<Symbol> symbols;
    if (body.empty() || !tokenize(body, symbols)) {
        error = "not made of phonetic symbols";
        return false;
    }

    std::vector<std::size_t> vowels;
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i].kind == Kind::Vowel) vowels.push_back(i);
    if (vowels.empty()) {
        if (quality != Quality::Oral) {
            error = "a vowel mark without a vowel";
            return false;
        }
        between(plan, symbols);
        plan.closure = voicelessStop(plan.expected[plan.first]);
        return true;
    }

    // The mark belongs to the last vowel (and its glide); the first vowel is stressed.
    // A consonant after the last vowel closes the syllable.
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& s = symbols[i];
        if (s.kind == Kind::Vowel) {
            std::string after;
            if (i + 1 < symbols.size() && symbols[i + 1].kind == Kind::Glide) after = symbols[i + 1].text;
            add(plan, nucleus(s.text[0], i == vowels.back() ? quality : Quality::Oral, after), i == vowels.front());
            if (!after.empty()) ++i;
        } else if (s.kind == Kind::Glide) {
            add(plan, {glide(s.text)}, false, i < vowels.front());
        } else if (s.text == "L" && i + 2 < symbols.size() && symbols[i + 1].text == "Y" &&
                   symbols[i + 2].kind == Kind::Vowel) {
            // lh: an l with the palatal glide before a vowel is the palatal lateral.
            add(plan, {"l^"}, false, i < vowels.front());
            ++i;
        } else {
            if (i > vowels.back() && !plan.coda) plan.coda = plan.expected.size();
            add(plan, consonant(s.text, i > vowels.back()), false, i < vowels.front());
        }
    }
    plan.first = 0;
    plan.last = plan.expected.size() - 1;
    plan.closure = voicelessStop(plan.expected.front());

    const bool onset = vowels.front() > 0;
    const bool afterVowel = vowels.size() == 1 && vowels.front() + 1 < symbols.size();
    if (!onset && afterVowel)
        plan.shape = Shape::Tail;
    else if (!onset && vowels.size() == 1 && symbols.size() == 1 && quality == Quality::Oral)
        plan.shape = Shape::Head;
    else
        plan.shape = Shape::Whole;
    if (plan.shape != Shape::Tail) plan.coda = 0;
    return true;
}

}  // namespace unitbuilder
