/*
 * Checks settings files against a table of known sections and keys, and suggests a likely name for
 * an unknown one. One file's text is checked line by line, with the current section carried along;
 * an unknown key is first sought in the other sections, then matched by edit distance, as an
 * unknown section is at once. The check without arguments reads each copy in force and hands its
 * bytes to the first. Names are trimmed and upper-cased before they are compared, so the table
 * must hold them in capitals.
 */
#include "settings/setting_names.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "formats/ini_file.h"
#include "formats/text_case.h"
#include "platform/directory.h"
#include "platform/translation.h"
#include "settings/config.h"

namespace settings {

namespace {
// Every section and key some program reads. A key that a program starts to read is
// added here too, or the check calls it unknown.
struct KnownSection {
    const char* name;
    std::vector<std::string> keys;   // a key ending in '#' stands for the five speeds' keys
};
// Built on first use and kept for the rest of the run, so the pointers sectionNamed returns into
// it stay valid.
const std::vector<KnownSection>& knownSections() {
    static const std::vector<KnownSection> sections = {
        {"KALIMO", {"PGMKALIMO", "ATALHO", "PROG.HTM"}},
        {"TRADUTOR", {"VELOCIDADE", "SAPI", "DIRLETRAS", "DIRDIFONES"}},
        {"SERVFALA", {"VOZ", "VELOCIDADE", "TOM", "TIPOSAPI"}},
        {"SINTETIZADOR",
         {"DIFONES#", "LETRAS#", "CORTEFON#", "SOBRAFON#", "INTERPAL#", "CORTAFALA#", "RAPIDINHO#", "PAUSAPONTO#",
          "PAUSAVIRG#", "PAUSADOISPONTOS#"}},
        {"VIDEO",
         {"TABCORES", "CORESFIXAS", "LENTO", "CORFUNDO", "CORLETRA", "AMPLIF", "FONTE", "LARGURALETRA",
          "ALTURALETRA", "PESOLETRA", "CANTOTELA"}},
        {"BRAILLE", {"MODO"}},
        {"QUIRATTS", {"MBROLA_DB", "DIR", "BASE"}},
    };
    return sections;
}

const KnownSection* sectionNamed(const std::string& name) {
    std::string upper = formats::upperAscii(formats::iniTrimmed(name));
    for (const KnownSection& s : knownSections())
        if (upper == s.name) return &s;
    return nullptr;
}

// The names a section's keys stand for, each speed's spelled out.
std::vector<std::string> keyNames(const KnownSection& s) {
    std::vector<std::string> names;
    for (const std::string& key : s.keys) {
        // DIFONES# gives DIFONES1 to DIFONES5. The table must not hold an empty key, as back()
        // needs a character.
        if (key.back() != '#') names.push_back(key);
        else
            for (char speed = '1'; speed <= '5'; ++speed) names.push_back(key.substr(0, key.size() - 1) + speed);
    }
    return names;
}

// The fewest single-character insertions, removals and replacements that turn one name into the
// other: VELOCIDAD to VELOCIDADE is 1, two swapped neighbours count 2. Only one row of the usual
// table is kept, overwritten for each character of `a`.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten: the next column needs the previous row's value here
            // as its diagonal.
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Text holds no control characters but line ends, tabs and the old end-of-file mark.
bool isText(const std::string& view) {
    // Bytes from 0x80 up pass, so accented letters do; the cast keeps a signed char from turning
    // them negative and so below 0x20.
    return std::none_of(view.begin(), view.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\x1A') || u == 0x7F;
    });
}

std::string didYouMean(const std::string& reason, const std::optional<std::string>& near, bool section) {
    if (!near) return reason;
    return reason + (section ? platform::tr("; did you mean [%s]?", {*near}) : platform::tr("; did you mean %s?", {*near}));
}

// The first section in table order wins: VELOCIDADE under [VIDEO] is said to be read in
// [TRADUTOR], though [SERVFALA] has it too. The caller has already found the key unknown in its
// own section, so that one is never named.
std::string unknownKeyReason(const std::string& section, const std::string& key) {
    // A key put under the wrong heading is the likeliest slip of all.
    for (const KnownSection& other : knownSections())
        if (isKnownKey(other.name, key))
            return platform::tr("no such key here: it is read in [%s]", {other.name});
    return didYouMean(platform::tr("no such key: it is not read"), nearestName(section, key), false);
}
}  // namespace

bool isKnownSection(const std::string& section) { return sectionNamed(section) != nullptr; }

bool isKnownKey(const std::string& section, const std::string& key) {
    const KnownSection* s = sectionNamed(section);
    if (!s) return false;
    std::string upper = formats::upperAscii(formats::iniTrimmed(key));
    // A document's program: "PROG." and an extension of up to three letters.
    if (std::string(s->name) == "KALIMO" && upper.rfind("PROG.", 0) == 0 && upper.size() > 5 && upper.size() <= 8)
        return true;
    std::vector<std::string> names = keyNames(*s);
    return std::find(names.begin(), names.end(), upper) != names.end();
}

std::optional<std::string> nearestName(const std::string& section, const std::string& name) {
    std::vector<std::string> names;
    if (section.empty()) {
        for (const KnownSection& s : knownSections()) names.emplace_back(s.name);
    } else if (const KnownSection* s = sectionNamed(section)) {
        names = keyNames(*s);
    }
    std::string upper = formats::upperAscii(formats::iniTrimmed(name));
    // Two slips at most, and fewer than half the name: "VOZ" is no slip of "TOM".
    std::optional<std::string> best;
    // A distance must be below this limit: three or four characters allow one slip, five or more
    // allow two, and one or two need an exact match.
    std::size_t bestDistance = std::min<std::size_t>(3, (upper.size() + 1) / 2);
    bool tie = false;   // another speed's key is as near: the speed, not the name, is off
    for (const std::string& candidate : names) {
        std::size_t d = editDistance(upper, candidate);
        // At equal distance the earlier name stays. DIFONES is one character from each of DIFONES1
        // to DIFONES5, so the first is kept, the next marks the tie and the answer becomes
        // DIFONES1..5; a nearer name found later clears the mark.
        if (d < bestDistance) best = candidate, bestDistance = d, tie = false;
        else if (d == bestDistance && best && best->substr(0, best->size() - 1) == candidate.substr(0, candidate.size() - 1))
            tie = true;
    }
    if (best && tie) best = best->substr(0, best->size() - 1) + "1..5";
    return best;
}

std::vector<SettingProblem> namingProblems(const std::string& file, const std::string& bytes) {
    std::vector<SettingProblem> problems;
    // The text as reading sees it, whatever encoding an editor saved it in.
    std::string encoding;
    std::size_t lacking = 0;
    const std::string view = formats::iniText(bytes, encoding, lacking);
    if (!isText(view)) return {{file, "", "", "", platform::tr("not a settings file: it is not text")}};
    std::string section;   // "" before the first section
    bool anySection = false, anyLine = false, known = false;
    std::size_t from = 0;
    while (from < view.size()) {
        std::size_t end = view.find('\n', from);
        if (end == std::string::npos) end = view.size();
        std::string line = formats::iniTrimmed(view.substr(from, end - from));
        from = end + 1;
        if (line.empty() || line[0] == ';') continue;
        anyLine = true;
        if (line[0] == '[') {
            std::size_t close = line.find(']');
            // For [VIDEO] the bracket is at 6, so 5 characters are taken from 1. A heading without
            // its closing bracket runs to the end of the line.
            section = formats::iniTrimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            anySection = true;
            // While this is false the keys below are passed over, so an unknown section gives one
            // problem and not one for each key.
            known = isKnownSection(section);
            if (!known)
                problems.push_back({file, section, "", "",
                                    didYouMean(platform::tr("no such section: its keys are not read"),
                                               nearestName("", section), true)});
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = formats::iniTrimmed(line.substr(0, eq)), value = formats::iniTrimmed(line.substr(eq + 1));
        if (!anySection)
            problems.push_back({file, "", "", "",
                                platform::tr("%s comes before any section and is not read", {key + "=" + value})});
        else if (known && !isKnownKey(section, key))
            problems.push_back({file, section, key, value, unknownKeyReason(section, key)});
    }
    // A key before any section has already given its own problem, so this is left for text with
    // neither headings nor keys. An empty file, or one of comments alone, gives none.
    if (!anySection && problems.empty() && anyLine)
        problems.push_back({file, "", "", "", platform::tr("not a settings file: it holds no [SECTION]")});
    return problems;
}

std::vector<SettingProblem> namingProblems() {
    std::vector<SettingProblem> problems;
    for (const std::string& copy : configCopies()) {
        // Binary mode keeps the bytes as stored, where a host's text mode may change line ends. A
        // listed copy that cannot be opened, such as a start directory's file that does not exist,
        // is passed over.
        std::ifstream in(platform::hostPath(copy), std::ios::binary);
        if (!in) continue;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (SettingProblem& p : namingProblems(copy, bytes)) problems.push_back(std::move(p));
    }
    return problems;
}

}  // namespace settings
