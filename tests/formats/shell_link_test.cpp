// Our shell-link format: the bytes of a link, written and read back, foreign layouts
// and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/codepage.h"
#include "formats/shell_link.h"

using namespace formats;
namespace fs = std::filesystem;

namespace {

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A link as another writer may make it: an item-id list, a LinkInfo without the
// Unicode offsets and with a path suffix, single-byte strings, an extra block.
std::vector<std::uint8_t> foreign(const std::string& suffix, const std::string& workingDirectory) {
    std::vector<std::uint8_t> b = encodeShellLink({"x", "", 0, true});
    b.resize(0x4C);
    put32(b, 0x14, 0x01 | 0x02 | 0x04 | 0x10);   // id list, link info, name, working dir; not Unicode
    const auto add = [&](std::initializer_list<std::uint8_t> bytes) { b.insert(b.end(), bytes); };
    add({0x08, 0x00, 0x06, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x00});   // list of 8: one 6-byte item, terminator
    std::vector<std::uint8_t> info(0x1C, 0);
    put32(info, 4, 0x1C);
    put32(info, 8, 1);
    put32(info, 0x0C, 0x1C);                                          // volume id
    const std::uint8_t volume[] = {0x14, 0, 0, 0, 3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x10, 0, 0, 0, 'D', 'A', 'T', 0};
    info.insert(info.end(), std::begin(volume), std::end(volume));
    put32(info, 0x10, static_cast<std::uint32_t>(info.size()));      // base path
    for (char c : std::string("C:\\Dados\\")) info.push_back(static_cast<std::uint8_t>(c));
    info.push_back(0);
    put32(info, 0x18, static_cast<std::uint32_t>(info.size()));      // suffix
    for (char c : suffix) info.push_back(static_cast<std::uint8_t>(c));
    info.push_back(0);
    put32(info, 0, static_cast<std::uint32_t>(info.size()));
    b.insert(b.end(), info.begin(), info.end());
    add({3, 0, 'N', 'o', 'm'});                                       // name
    b.push_back(static_cast<std::uint8_t>(workingDirectory.size()));  // working dir
    b.push_back(0);
    b.insert(b.end(), workingDirectory.begin(), workingDirectory.end());
    add({0x0C, 0, 0, 0, 0x02, 0, 0, 0xA0, 1, 2, 3, 4});               // one extra block
    add({0, 0, 0, 0});
    return b;
}

const ShellLink sample{"C:\\Arquivos de programas\\Edi\xE7\xE3o\\prog.exe", "C:\\Usu\xE1rios\\Jo\xE3o", 0x0751, true};

}  // namespace

// ---- the format -----------------------------------------------------------------

TEST(ShellLinkFormat, RoundTripsPathWorkingDirectoryAndHotKey) {
    const ShellLink cases[] = {
        {"/home/u/bin/prog", "/home/u", 0x0751, true},
        {"C:\\Temp\\prog.exe", "C:\\Temp", 0x0641, true},
        {"C:\\Arquivos de programas\\A\xE7\xE3o\\\xE7\xE3\xE9.exe", "C:\\Usu\xE1rios\\jo\xE3o", 0, true},
        {"prog.exe", "", 0x0351, true},            // an empty working directory is left out
        {"/opt/x/\x80uro \x9Cuvre", "", 0, false},  // 0x80 and 0x9C are not Latin-1: the euro sign and "oe"
        {"sub\\relativo.exe", "C:\\", 0x0551, true},
    };
    for (const ShellLink& link : cases) {
        std::vector<std::uint8_t> bytes = encodeShellLink(link);
        ASSERT_FALSE(bytes.empty()) << link.path;
        ShellLink back;
        std::string error;
        ASSERT_TRUE(decodeShellLink(bytes, back, &error)) << link.path << ": " << error;
        EXPECT_EQ(back.path, link.path);
        EXPECT_EQ(back.workingDirectory, link.workingDirectory) << link.path;
        EXPECT_EQ(back.hasWorkingDirectory, link.hasWorkingDirectory && !link.workingDirectory.empty()) << link.path;
        EXPECT_EQ(back.hotKey, link.hotKey) << link.path;
    }
    // A seed for the reader's fuzz target.
    const fs::path seeds = fs::path(KALIMO_BIN_DIR).parent_path() / "fuzz-seeds" / "shell_link";
    fs::create_directories(seeds);
    const std::vector<std::uint8_t> seed = encodeShellLink(cases[2]);
    std::ofstream(seeds / "accented.lnk", std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), seed.size());
    // A NUL would cut the stored path short: refused rather than written wrong.
    EXPECT_TRUE(encodeShellLink({std::string("C:\\a\0b", 6), "", 0, true}).empty());
}

TEST(ShellLinkFormat, HeaderLinkInfoAndStringBytes) {
    const std::vector<std::uint8_t> b = encodeShellLink(sample);
    ASSERT_GT(b.size(), 0x4Cu + 4);
    EXPECT_EQ(u32At(b, 0), 0x4Cu);
    const std::uint8_t clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_TRUE(std::equal(clsid, clsid + 16, b.begin() + 4));
    EXPECT_EQ(u32At(b, 0x14), 0x02u | 0x10u | 0x80u);   // LinkInfo, working dir, Unicode strings
    for (std::size_t at = 0x18; at < 0x3C; ++at) EXPECT_EQ(b[at], 0) << "attributes/times/size/icon at " << at;
    EXPECT_EQ(u32At(b, 0x3C), 1u);                        // normal window
    EXPECT_EQ(b[0x40], 0x51);                             // 'Q'
    EXPECT_EQ(b[0x41], 0x07);                             // shift + control + alt
    for (std::size_t at = 0x42; at < 0x4C; ++at) EXPECT_EQ(b[at], 0) << "reserved at " << at;

    // LinkInfo: the path in code page 1252 and in UTF-16, behind the offsets.
    const std::size_t li = 0x4C;
    const std::uint32_t liSize = u32At(b, li);
    ASSERT_LE(li + liSize, b.size());
    EXPECT_EQ(u32At(b, li + 4), 0x24u);
    EXPECT_EQ(u32At(b, li + 8), 1u);   // volume id and local base path
    const std::string ansi(reinterpret_cast<const char*>(&b[li + u32At(b, li + 0x10)]));
    EXPECT_EQ(ansi, sample.path);
    const std::size_t wide = li + u32At(b, li + 0x1C);
    for (std::size_t i = 0; i < sample.path.size(); ++i) {
        const char32_t expected = cp1252ToUnicode(static_cast<std::uint8_t>(sample.path[i]));
        ASSERT_EQ(b[wide + 2 * i] | (b[wide + 2 * i + 1] << 8), static_cast<int>(expected)) << i;
    }

    // Then the counted UTF-16 working directory and the terminal block.
    std::size_t wd = li + liSize;
    EXPECT_EQ(b[wd] | (b[wd + 1] << 8), static_cast<int>(sample.workingDirectory.size()));
    EXPECT_EQ(b[wd + 2 + 2 * 6], 0xE1);   // the 'á' of "Usuários" as UTF-16LE
    EXPECT_EQ(b[wd + 2 + 2 * 6 + 1], 0x00);
    EXPECT_EQ(wd + 2 + 2 * sample.workingDirectory.size() + 4, b.size());
    EXPECT_EQ(u32At(b, b.size() - 4), 0u);

    // No hot key: the word stays 0. No working directory: no string, no flag.
    const std::vector<std::uint8_t> plain = encodeShellLink({"C:\\a.exe", "", 0, true});
    EXPECT_EQ(plain[0x40] | plain[0x41], 0);
    EXPECT_EQ(u32At(plain, 0x14), 0x02u | 0x80u);
    EXPECT_EQ(0x4C + u32At(plain, 0x4C) + 4, plain.size());
}

TEST(ShellLinkFormat, ReadsForeignLayouts) {
    struct Case {
        const char* what;
        std::string suffix, workingDirectory;
    } cases[] = {
        {"code page 1252", "rel\xF3gio.exe", "C:\\D"},
        {"written under a UTF-8 code page", "rel\xC3\xB3gio.exe", "C:\\D"},
        {"string counted with its terminator", "rel\xF3gio.exe", std::string("C:\\D\0", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellLink link;
        std::string error;
        ASSERT_TRUE(decodeShellLink(foreign(c.suffix, c.workingDirectory), link, &error)) << error;
        EXPECT_EQ(link.path, "C:\\Dados\\rel\xF3gio.exe");
        EXPECT_EQ(link.workingDirectory, "C:\\D");
        EXPECT_TRUE(link.hasWorkingDirectory);
        EXPECT_EQ(link.hotKey, 0);
    }
}

TEST(ShellLinkFormat, RefusesTruncatedAndMisdirectedData) {
    const std::vector<std::uint8_t> good = encodeShellLink(sample);
    ShellLink out;
    // Every shorter prefix is refused (exact-size copies, so a read past the end trips ASan).
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_FALSE(decodeShellLink(cut, out)) << "prefix of " << n;
    }

    const std::size_t li = 0x4C;
    const std::uint32_t liSize = u32At(good, li);
    const std::size_t wd = li + liSize;
    struct Mutation {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    } mutations[] = {
        {"header size", [](auto& b) { put32(b, 0, 0x4B); }},
        {"class id", [](auto& b) { b[0x13] = 0x47; }},
        {"link info size past the end", [](auto& b) { put32(b, 0x4C, 0xFFFFFFF0); }},
        {"link info size below its header", [](auto& b) { put32(b, 0x4C, 0x10); }},
        {"link info header size between forms", [](auto& b) { put32(b, 0x4C + 4, 0x20); }},
        {"link info header past link info", [=](auto& b) { put32(b, 0x4C + 4, liSize + 4); }},
        {"volume id offset outside", [=](auto& b) { put32(b, li + 0x0C, liSize); }},
        {"volume id size too small", [=](auto& b) { put32(b, li + u32At(b, li + 0x0C), 0x10); }},
        {"volume id size outside", [=](auto& b) { put32(b, li + u32At(b, li + 0x0C), 0x7FFFFFFF); }},
        {"volume label offset outside", [=](auto& b) { put32(b, li + u32At(b, li + 0x0C) + 0x0C, 0x40); }},
        {"base path offset outside", [=](auto& b) { put32(b, li + 0x10, 0xFFFFFFFF); }},
        {"base path offset into the header", [=](auto& b) { put32(b, li + 0x10, 4); }},
        {"suffix offset outside", [=](auto& b) { put32(b, li + 0x18, liSize); }},
        {"unicode base path outside", [=](auto& b) { put32(b, li + 0x1C, liSize + 100); }},
        {"unicode suffix unterminated", [=](auto& b) { put32(b, li + 0x20, liSize - 1); }},
        {"last string unterminated", [=](auto& b) { b[wd - 1] = b[wd - 2] = 'x'; }},
        {"string count past the end", [=](auto& b) { b[wd] = 0xFF; b[wd + 1] = 0xFF; }},
        {"id list announced, runs past the end", [](auto& b) { b[0x14] |= 0x01; }},
        {"network link announced, offset 0", [=](auto& b) { put32(b, li + 8, 2); }},
        {"extra block shorter than its header", [](auto& b) { put32(b, b.size() - 4, 5); }},
        {"extra block past the end", [](auto& b) { put32(b, b.size() - 4, 12); }},
        {"terminal block missing", [](auto& b) { b.erase(b.end() - 4, b.end()); }},
    };
    for (const Mutation& m : mutations) {
        std::vector<std::uint8_t> b = good;
        m.apply(b);
        b.shrink_to_fit();
        std::string error;
        EXPECT_FALSE(decodeShellLink(b, out, &error)) << m.what;
        EXPECT_FALSE(error.empty()) << m.what;
    }

    // Any single byte forced to 0x00 or 0xFF: decoded or refused, never read out of bounds.
    for (std::size_t at = 0; at < good.size(); ++at)
        for (std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
            std::vector<std::uint8_t> b = good;
            b[at] = v;
            decodeShellLink(b, out);
        }
}

TEST(ShellLinkFormat, ARetargetedLinkNamesItsTargetInTheReadersCodePage) {
    // The writer left its item-id list and its UTF-8 path; the new target replaces both,
    // and the name, the working directory and the extra block stay as they were.
    const std::vector<std::uint8_t> before = foreign("rel\xC3\xB3gio.exe", "C:\\D");
    struct Case {
        const char* what;
        std::string codePage, unicode, expected;   // expected: the path read back, code page 1252
    } cases[] = {
        {"in the code page", "C:\\Fala A\xE7\xE3o\\prog.exe", "C:\\Fala A\xC3\xA7\xC3\xA3o\\prog.exe", "C:\\Fala A\xE7\xE3o\\prog.exe"},
        {"outside it, by its short name", "C:\\SOFUTO~1\\prog.exe", "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\prog.exe",
         "C:\\???\\prog.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::vector<std::uint8_t> b = retargetShellLink(before, c.codePage, c.unicode, &error);
        ASSERT_FALSE(b.empty()) << error;
        EXPECT_EQ(u32At(b, 0x14), 0x02u | 0x04u | 0x10u);   // no id list; link info, name, working dir
        const std::size_t li = 0x4C;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[li + u32At(b, li + 0x10)])), c.codePage);
        ShellLink link;
        ASSERT_TRUE(decodeShellLink(b, link, &error)) << error;
        EXPECT_EQ(link.path, c.expected);   // from the Unicode form
        EXPECT_EQ(link.workingDirectory, "C:\\D");
        // Everything after the LinkInfo is the writer's, byte for byte.
        const std::size_t tail = 5 + 6 + 12 + 4;   // name, working dir, extra block, terminal block
        EXPECT_TRUE(std::equal(before.end() - tail, before.end(), b.end() - tail));
        EXPECT_EQ(b.size() - (li + u32At(b, li)), tail);
    }
    // The Unicode form holds the characters themselves.
    const std::vector<std::uint8_t> b = retargetShellLink(before, "C:\\SOFUTO~1\\p", "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\p");
    const std::size_t wide = 0x4C + u32At(b, 0x4C + 0x1C);
    const std::uint16_t units[] = {'C', ':', '\\', 0x30BD, 0x30D5, 0x30C8, '\\', 'p', 0};
    for (std::size_t i = 0; i < std::size(units); ++i) EXPECT_EQ(b[wide + 2 * i] | (b[wide + 2 * i + 1] << 8), units[i]) << i;

    // A damaged link, or no target, gives nothing to write.
    std::vector<std::uint8_t> cut(before.begin(), before.end() - 4);
    std::string error;
    EXPECT_TRUE(retargetShellLink(cut, "C:\\a", "C:\\a", &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(retargetShellLink(before, "", "C:\\a").empty());
    EXPECT_TRUE(retargetShellLink(before, "C:\\a", "").empty());
    EXPECT_TRUE(retargetShellLink(before, std::string("C:\\a\0b", 6), "C:\\a").empty());
}
