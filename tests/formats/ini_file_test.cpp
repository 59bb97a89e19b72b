// INI text: every encoding an editor saves in read as the same code page 1252 text,
// and the lookup of a key as the profile strings make it.
#include <gtest/gtest.h>

#include <string>

#include "formats/ini_file.h"

namespace {

using namespace formats;

std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

TEST(IniText, EveryEncodingGivesTheSameCodePageText) {
    const std::string plain = "[KALIMO]\r\nPASTA=C:\\Jo\xE3o\r\n";
    struct Case {
        std::string bytes, encoding, text;
        std::size_t lacking;
    } cases[] = {
        {plain, "", plain, 0},
        {"[KALIMO]\r\nPASTA=C:\\Jo\xC3\xA3o\r\n", "UTF-8", plain, 0},
        {"\xEF\xBB\xBF[A]\nB=1\n", "UTF-8 with a byte order mark", "[A]\nB=1\n", 0},
        {"\xFF\xFE" + utf16("[A]\nB=\xE3", false), "UTF-16 (little-endian)", "[A]\nB=\xE3", 0},
        {utf16("[A]\nB=1", false), "UTF-16 (little-endian)", "[A]\nB=1", 0},
        {"\xFE\xFF" + utf16("[A]", true), "UTF-16 (big-endian)", "[A]", 0},
        {utf16("[A]", true), "UTF-16 (big-endian)", "[A]", 0},
        // A character outside the code page is read as '?', and counted.
        {"[A]\nB=\xE2\x82\xAC\xE4\xB8\x80\n", "UTF-8", "[A]\nB=\x80?\n", 1},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "UTF-16 (little-endian)", "?", 1},
    };
    for (const Case& c : cases) {
        std::string encoding;
        std::size_t lacking = 99;
        EXPECT_EQ(iniText(c.bytes, encoding, lacking), c.text) << c.encoding;
        EXPECT_EQ(encoding, c.encoding);
        EXPECT_EQ(lacking, c.lacking) << c.encoding;
    }
}

TEST(IniText, FindsAKeyOfItsSectionAsTheProfileStringsDo) {
    const std::string text =
        "; a comment\n[Outra]\nVOZ=2\n  [ kalimo ]  \n; VOZ=9\n  voz =  \"  3 \"  \nVAZIO=\nQ='x\nFIM\n[Mais]\nVOZ=4\n";
    struct Case {
        std::string section, key;
        bool found;
        std::string value;
    } cases[] = {
        {"KALIMO", "VOZ", true, "  3 "},   // names without regard to case; the quotes keep the blanks
        {" Kalimo ", " voz ", true, "  3 "},
        {"KALIMO", "VAZIO", true, ""},     // present and empty is found
        {"KALIMO", "Q", true, "'x"},       // quotes that do not match stay
        {"KALIMO", "FIM", false, ""},      // a line without '=' is no key
        {"Mais", "VOZ", true, "4"},
        {"Outra", "VAZIO", false, ""},
        {"Nenhuma", "VOZ", false, ""},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(findIniValue(text, c.section, c.key, value), c.found) << c.section << "/" << c.key;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.section << "/" << c.key;
        }
    }
}

}  // namespace
