#include "unit_inventory.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "diphone/translator.h"
#include "diphone/units.h"
#include "formats/codepage.h"
#include "platform/directory.h"

namespace unitbuilder {

std::vector<std::string> alphabetUnits() {
    static const char* const vowels[] = {"A", "E", "I", "O", "U"};
    static const char* const marks[] = {"", "CIRC", "TIL"};
    static const char* const consonants[] = {"B", "C", "D", "F", "G", "J", "K", "L", "M",
                                             "N", "P", "Q", "R", "S", "T", "V", "X", "Z"};
    // Groups played as one unit, and the onsets the rules write with a glide.
    static const char* const groups[] = {"DJ", "NH", "RR", "KS", "TCH", "LY", "KW", "GW"};
    static const char* const glides[] = {"W", "Y"};

    std::set<std::string> names = {"$NN", "$CIRC", "$TIL"};
    std::vector<std::string> onsets;
    for (const char* c : consonants) onsets.push_back(c);
    for (const char* g : groups) onsets.push_back(g);
    for (const char* g : glides) onsets.push_back(g);

    for (const std::string& o : onsets) names.insert("$" + o);  // a lone phoneme
    for (const char* v : vowels) {
        for (const char* m : marks) {
            names.insert(std::string("$") + v + m);
            for (const std::string& o : onsets) names.insert("$" + o + v + m);  // a syllable
            for (const char* g : glides) names.insert(std::string("$") + v + g + m);  // a diphthong
        }
        // A vowel closed by a consonant, as a segment of two characters plays it
        // ("ar" of «arte»); a closing s is always played apart.
        for (const char* c : consonants)
            if (std::string(c) != "S") names.insert(std::string("$") + v + c);
    }
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (n.size() <= kMaxName) out.push_back(n);
    return out;
}

bool wordListUnits(const std::string& words, const std::string& rulesDir, WordListUnits& out, std::string& error) {
    out = {};
    const std::string rules = rulesDir + "/regras.rgr", exceptions = rulesDir + "/portug.exc";
    diphone::Translator translator;
    if (!translator.loadRules(platform::corePath(rules))) {
        error = rules + ": cannot be read";
        return false;
    }
    if (!translator.loadExceptions(platform::corePath(exceptions))) {
        error = exceptions + ": cannot be read";
        return false;
    }
    std::ifstream in(words);
    if (!in) {
        error = words + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        ++out.words;
        const std::string text = formats::isValidUtf8(line) ? formats::utf8ToCp1252(line) : line;
        for (const std::string& name : diphone::unitsNeeded(translator.translateText(text)))
            if (name.size() <= kMaxName && name[0] == '$') ++out.wordsUsing[name];
    }
    return true;
}

}  // namespace unitbuilder
