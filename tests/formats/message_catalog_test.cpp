#include "formats/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A compiled catalog as msgfmt lays it out: header, the two tables, then the strings,
// each ended by a NUL; no hash table.
std::string compiled(const Entries& entries, bool bigEndian = false, std::uint32_t revision = 0) {
    std::string out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * (bigEndian ? 3 - i : i)));
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28, translations = originals + 8 * count;
    std::uint32_t text = translations + 8 * count;
    put(0x950412de), put(revision), put(count), put(originals), put(translations), put(0), put(0);
    std::string strings;
    for (int table = 0; table < 2; ++table)
        for (const auto& [original, translation] : entries) {
            const std::string& s = table == 0 ? original : translation;
            put(static_cast<std::uint32_t>(s.size())), put(text);
            strings += s + '\0';
            text += static_cast<std::uint32_t>(s.size() + 1);
        }
    return out + strings;
}

const Entries sample = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},   // the catalog's own header
    {"which file?", "qual arquivo?"},
    {"unknown option %s", "opção desconhecida %s"},
    {"untranslated", ""},
    {std::string("one file\0%s files", 17), std::string("um arquivo\0%s arquivos", 23)},
    {"menu\4Open", "Abrir"},
};

}  // namespace

TEST(MessageCatalog, ReadsEitherByteOrderAndKeepsOnlyWhatTranslates) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        formats::MessageCatalog catalog;
        ASSERT_TRUE(formats::parseMessageCatalog(compiled(sample, bigEndian), catalog));
        EXPECT_EQ(catalog, (formats::MessageCatalog{
                               {"which file?", "qual arquivo?"},
                               {"unknown option %s", "opção desconhecida %s"},
                               {"one file", "um arquivo"},
                           }));
    }
}

TEST(MessageCatalog, RefusesWhatIsNoCatalogOrPointsOutsideItself) {
    const std::string good = compiled(sample);
    std::string badOffset = good;
    badOffset[28 + 8 + 7] = '\x7f';   // the top byte of the second original's offset: far past the end
    std::string unterminated = compiled({{"which file?", "qual arquivo?"}});
    unterminated.pop_back();           // the last string lost its NUL
    std::string hugeCount = good;
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = '\xff';
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 18)},
        {"another magic", "\x12\x34\x56\x78" + good.substr(4)},
        {"a later major revision", compiled(sample, false, 0x00020000)},
        {"an offset outside the file", badOffset},
        {"a string without its end", unterminated},
        {"more entries than bytes", hugeCount},
        {"tables cut off", good.substr(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formats::MessageCatalog catalog{{"stale", "velho"}};
        EXPECT_FALSE(formats::parseMessageCatalog(c.bytes, catalog));
        EXPECT_TRUE(catalog.empty());
    }
    formats::MessageCatalog catalog;
    EXPECT_TRUE(formats::parseMessageCatalog(compiled({}, false, 0x00010001), catalog)) << "minor revisions read alike";
}

TEST(MessageCatalog, ReadsTheCatalogTheBuildCompiled) {
#ifdef _WIN32
    const std::string locale = std::string(KALIMO_BIN_DIR) + "/locale";   // beside the programs
#else
    const std::string locale = std::string(KALIMO_BIN_DIR) + "/../share/locale";
#endif
    std::ifstream file(locale + "/pt_BR/LC_MESSAGES/kalimo.mo", std::ios::binary);
    ASSERT_TRUE(file) << "the build compiles po/pt_BR.po";
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    formats::MessageCatalog catalog;
    ASSERT_TRUE(formats::parseMessageCatalog(bytes, catalog));
    EXPECT_EQ(catalog["which file?"], "qual arquivo?");
    EXPECT_EQ(catalog.count(""), 0u);
}
