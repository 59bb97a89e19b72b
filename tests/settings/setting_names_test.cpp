// The names of a settings file against those the programs read, as a check tells them:
// the file's own encodings, slips with the name nearest to them, and text that is not
// a settings file at all.
#include "settings/setting_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hands whole settings files to the naming check as byte strings and compares the problems it
// describes with the expected lines. One helper re-encodes the text as UTF-16, the other turns
// each problem into its printed line under the fixed name K.INI. A single table then covers
// accepted names, slips in several encodings, misplaced keys and bytes that are no settings file.
std::string utf16(const std::string& text, bool big, bool mark) {
    std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    // Pairing each byte with a zero is right for ASCII text only: 'T' becomes 54 00, or 00 54 when
    // big-endian.
    for (char c : text) out += big ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

std::vector<std::string> described(const std::string& bytes) {
    std::vector<std::string> lines;
    for (const settings::SettingProblem& p : settings::namingProblems("K.INI", bytes)) lines.push_back(settings::describe(p));
    return lines;
}

}  // namespace

TEST(SettingNames, AFileTellsEachNameThatIsNotRead) {
    // The misspelt section is told once and its VELOCIDADE, a known key, gets no line of its own;
    // the second slip sits in a section that is known.
    const std::string slips = "[TRADUTO]\r\nVELOCIDADE=1\r\n[TRADUTOR]\r\nVELOCIDAD=1\r\n";
    const std::vector<std::string> slipsTold = {
        "K.INI: [TRADUTO]: no such section: its keys are not read; did you mean [TRADUTOR]?",
        "K.INI: [TRADUTOR] VELOCIDAD=1: no such key: it is not read; did you mean VELOCIDADE?"};
    std::string noise;
    // The fixed start and the unsigned wrap-around give the same 300 bytes on every run. The shift
    // takes bits 16 to 23, since the lowest bits of such a generator repeat in short cycles.
    for (unsigned x = 12345, i = 0; i < 300; ++i) noise += static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    const struct {
        const char* what;
        std::string bytes;
        // The complete list in file order; an empty one means that nothing may be told.
        std::vector<std::string> told;
    } cases[] = {
        {"known names in any case, with blanks and comments",
         "; a comment\n[ tradutor ]\n velocidade = 2\nsapi=N\n[SINTETIZADOR]\nPAUSAVIRG5=1\nLetras1=x\n"
         "[KALIMO]\nPROG.PDF=a\nprog.htm=b\n[VIDEO]\nFONTE=x\n[BRAILLE]\nMODO=0\n[QUIRATTS]\nMBROLA_DB=br4\n",
         {}},
        {"slips in code page text", slips, slipsTold},
        {"slips after a UTF-8 mark", "\xEF\xBB\xBF" + slips, slipsTold},
        {"slips in UTF-16, little-endian", utf16(slips, false, true), slipsTold},
        {"slips in UTF-16, big-endian without a mark", utf16(slips, true, false), slipsTold},
        {"a speed the key has not, a name far from every one",
         "[SINTETIZADOR]\nPAUSAVIRG6=1\nXYZ=2\n[KALIMO]\nPROG.HTML=c\n[MINHASECAO]\nA=1\n",
         {"K.INI: [SINTETIZADOR] PAUSAVIRG6=1: no such key: it is not read; did you mean PAUSAVIRG1..5?",
          "K.INI: [SINTETIZADOR] XYZ=2: no such key: it is not read",
          "K.INI: [KALIMO] PROG.HTML=c: no such key: it is not read; did you mean PROG.HTM?",
          "K.INI: [MINHASECAO]: no such section: its keys are not read"}},
        {"a key under another section's heading", "[TRADUTOR]\nTIPOSAPI=3\n[KALIMO]\nvoz=2\n",
         {"K.INI: [TRADUTOR] TIPOSAPI=3: no such key here: it is read in [SERVFALA]",
          "K.INI: [KALIMO] voz=2: no such key here: it is read in [SERVFALA]"}},
        {"a key before any section", "VOZ=1\n[SERVFALA]\nVOZ=2\n", {"K.INI: VOZ=1 comes before any section and is not read"}},
        {"random bytes", noise, {"K.INI: not a settings file: it is not text"}},
        {"text with no section", "Lista de compras\nleite, pão\n", {"K.INI: not a settings file: it holds no [SECTION]"}},
        {"nothing but comments", "; nada\n\n", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole lists makes an extra, missing or reordered line fail, and the remaining
        // rows still run.
        EXPECT_EQ(described(c.bytes), c.told);
    }
}
