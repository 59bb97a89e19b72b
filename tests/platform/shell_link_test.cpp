/*
 * Tests the link files and launchers that put a program on the desktop. A ShellLink is encoded to
 * bytes and decoded again, its bytes are checked at their offsets, and damaged or foreign bytes
 * are given to the decoder. The same links then go through files, where a failed save must leave
 * the old file and nothing else. The last tests find the desktop folder, judge link names and
 * check the text of freedesktop launchers. Text in a ShellLink is in code page 1252, while host
 * file names and launcher text are UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/shell_execute.h"
#include "platform/shell_link.h"
#include "support/ci.h"
#include "support/world.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using kalimo::testing::ScopedEnv;

// Little-endian, without a bounds check: the caller makes sure that at + 3 is inside. The last
// byte is made unsigned before its shift because 0x80 or more, shifted by 24, does not fit an int.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Overwrites four bytes in place, lowest first, and never grows the vector, so they must exist
// already.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A directory is listed in no fixed order, so the names are sorted to be compared with a written
// list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary folder, removed with everything in it.
struct TempDir {
    std::string path = kalimo::testing::makeTempDir();
    // Runs also when an ASSERT leaves the test early. The owner's rights come back first, because
    // entries cannot be removed from a folder that a test made read-only. Errors go to ec, as a
    // destructor must not throw them.
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

// Sets environment variables for one test and puts the old values back.
const ShellLink sample{"C:\\Arquivos de programas\\Edi\xE7\xE3o\\prog.exe", "C:\\Usu\xE1rios\\Jo\xE3o", 0x0751, true};

}  // namespace

// ---- the format -----------------------------------------------------------------

TEST(ShellLinkFormat, RoundTripsPathWorkingDirectoryAndHotKey) {
    // The low byte of a hot key is the key and the high byte its modifiers: 1 shift, 2 control, 4
    // alt. So 0x0751 is Q with all three, and 0x0351 is Q with shift and control.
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
        // An empty folder is not stored, so it reads back as absent: "prog.exe" goes in with the
        // flag true and comes back with it false.
        EXPECT_EQ(back.hasWorkingDirectory, link.hasWorkingDirectory && !link.workingDirectory.empty()) << link.path;
        EXPECT_EQ(back.hotKey, link.hotKey) << link.path;
    }
    // A NUL would cut the stored path short: refused rather than written wrong.
    EXPECT_TRUE(encodeShellLink({std::string("C:\\a\0b", 6), "", 0, true}).empty());
}

TEST(ShellLinkFormat, HeaderLinkInfoAndStringBytes) {
    const std::vector<std::uint8_t> b = encodeShellLink(sample);
    // Stops the test unless the whole header and the LinkInfo size after it are there, since u32At
    // does not check.
    ASSERT_GT(b.size(), 0x4Cu + 4);
    EXPECT_EQ(u32At(b, 0), 0x4Cu);
    const std::uint8_t clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    // The class id fills bytes 4 to 19, which puts the flags at 0x14.
    EXPECT_TRUE(std::equal(clsid, clsid + 16, b.begin() + 4));
    EXPECT_EQ(u32At(b, 0x14), 0x02u | 0x10u | 0x80u);   // LinkInfo, working dir, Unicode strings
    for (std::size_t at = 0x18; at < 0x3C; ++at) EXPECT_EQ(b[at], 0) << "attributes/times/size/icon at " << at;
    EXPECT_EQ(u32At(b, 0x3C), 1u);                        // normal window
    EXPECT_EQ(b[0x40], 0x51);                             // 'Q'
    EXPECT_EQ(b[0x41], 0x07);                             // shift + control + alt
    for (std::size_t at = 0x42; at < 0x4C; ++at) EXPECT_EQ(b[at], 0) << "reserved at " << at;

    // LinkInfo: the path in code page 1252 and in UTF-16, behind the offsets.
    const std::size_t li = 0x4C;
    // The size counts from the LinkInfo's own first byte and includes this word, so li + liSize is
    // where the strings begin.
    const std::uint32_t liSize = u32At(b, li);
    ASSERT_LE(li + liSize, b.size());
    // A header of 0x24 bytes has room for the two Unicode offsets, at 0x1C and 0x20. The older
    // form ends at 0x1C and has only single-byte paths.
    EXPECT_EQ(u32At(b, li + 4), 0x24u);
    EXPECT_EQ(u32At(b, li + 8), 1u);   // volume id and local base path
    // Offsets count from the start of the LinkInfo. Built from a bare pointer, the string ends at
    // the stored zero.
    const std::string ansi(reinterpret_cast<const char*>(&b[li + u32At(b, li + 0x10)]));
    EXPECT_EQ(ansi, sample.path);
    const std::size_t wide = li + u32At(b, li + 0x1C);
    // Each code page 1252 character is one UTF-16 unit, low byte first, so character i stands at
    // wide + 2 * i.
    for (std::size_t i = 0; i < sample.path.size(); ++i) {
        const char32_t expected = cp1252ToUnicode(static_cast<std::uint8_t>(sample.path[i]));
        ASSERT_EQ(b[wide + 2 * i] | (b[wide + 2 * i + 1] << 8), static_cast<int>(expected)) << i;
    }

    // Then the counted UTF-16 working directory and the terminal block.
    std::size_t wd = li + liSize;
    // The count is in characters and there is no terminating zero: "C:\Usuários\João" has 16, so
    // 32 bytes follow the count.
    EXPECT_EQ(b[wd] | (b[wd + 1] << 8), static_cast<int>(sample.workingDirectory.size()));
    EXPECT_EQ(b[wd + 2 + 2 * 6], 0xE1);   // the 'á' of "Usuários" as UTF-16LE
    EXPECT_EQ(b[wd + 2 + 2 * 6 + 1], 0x00);
    // The count, the string and four bytes reach exactly to the end, so the file has no extra
    // block before the terminal one.
    EXPECT_EQ(wd + 2 + 2 * sample.workingDirectory.size() + 4, b.size());
    EXPECT_EQ(u32At(b, b.size() - 4), 0u);

    // No hot key: the word stays 0. No working directory: no string, no flag.
    const std::vector<std::uint8_t> plain = encodeShellLink({"C:\\a.exe", "", 0, true});
    EXPECT_EQ(plain[0x40] | plain[0x41], 0);
    EXPECT_EQ(u32At(plain, 0x14), 0x02u | 0x80u);
    // With no string to store, the terminal block follows the LinkInfo directly.
    EXPECT_EQ(0x4C + u32At(plain, 0x4C) + 4, plain.size());
}

TEST(ShellLinkFormat, ReadsForeignLayouts) {
    // A link as another writer may make it: an item-id list, a LinkInfo without the
    // Unicode offsets and with a path suffix, single-byte strings, an extra block.
    std::vector<std::uint8_t> b = encodeShellLink({"x", "", 0, true});
    // Only the header of a real link is kept; the rest is built by hand below.
    b.resize(0x4C);
    // The flags say which parts follow, and the parts must come in this fixed order. Without 0x80,
    // strings are counted in single bytes.
    put32(b, 0x14, 0x01 | 0x02 | 0x04 | 0x10);   // id list, link info, name, working dir; not Unicode
    const auto add = [&](std::initializer_list<std::uint8_t> bytes) { b.insert(b.end(), bytes); };
    // The first word, 8, does not count itself: it covers the item and the two-byte terminator.
    // The item's 6 does count its own size word, which leaves four bytes of data.
    add({0x08, 0x00, 0x06, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x00});   // list of 8: one 6-byte item, terminator
    const std::size_t li = b.size();
    // Seven 32-bit fields, the short header. Those not set below stay 0, which here means that the
    // part is absent.
    std::vector<std::uint8_t> info(0x1C, 0);
    put32(info, 4, 0x1C);
    put32(info, 8, 1);
    put32(info, 0x0C, 0x1C);                                          // volume id
    // The size of 0x14 is a 16-byte head and the label "DAT" with its zero; the label's offset is
    // therefore 0x10.
    const std::uint8_t volume[] = {0x14, 0, 0, 0, 3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x10, 0, 0, 0, 'D', 'A', 'T', 0};
    info.insert(info.end(), std::begin(volume), std::end(volume));
    // Each offset is the block's size just before its text is added: 0x1C + 0x14 = 0x30 for the
    // base path, then ten bytes further, 0x3A, for the suffix.
    put32(info, 0x10, static_cast<std::uint32_t>(info.size()));      // base path
    for (char c : std::string("C:\\Dados\\")) info.push_back(static_cast<std::uint8_t>(c));
    info.push_back(0);
    put32(info, 0x18, static_cast<std::uint32_t>(info.size()));      // suffix
    for (char c : std::string("rel\xF3gio.exe")) info.push_back(static_cast<std::uint8_t>(c));
    info.push_back(0);
    // The total is known only now: 0x3A and the twelve bytes of the suffix give 0x46.
    put32(info, 0, static_cast<std::uint32_t>(info.size()));
    b.insert(b.end(), info.begin(), info.end());
    add({3, 0, 'N', 'o', 'm'});                                       // name
    add({4, 0, 'C', ':', '\\', 'D'});                                 // working dir
    // The size of 12 includes its own four bytes, so the reader must skip eight more to reach the
    // terminal block.
    add({0x0C, 0, 0, 0, 0x02, 0, 0, 0xA0, 1, 2, 3, 4});               // one extra block
    add({0, 0, 0, 0});
    ASSERT_GT(b.size(), li);

    ShellLink link;
    std::string error;
    ASSERT_TRUE(decodeShellLink(b, link, &error)) << error;
    // The target is the base path with the suffix joined to it, and nothing put between them.
    EXPECT_EQ(link.path, "C:\\Dados\\rel\xF3gio.exe");
    EXPECT_EQ(link.workingDirectory, "C:\\D");
    EXPECT_TRUE(link.hasWorkingDirectory);
    EXPECT_EQ(link.hotKey, 0);
}

TEST(ShellLinkFormat, RefusesTruncatedAndMisdirectedData) {
    const std::vector<std::uint8_t> good = encodeShellLink(sample);
    ShellLink out;
    // Every shorter prefix is refused (exact-size copies, so a read past the end trips ASan).
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_FALSE(decodeShellLink(cut, out)) << "prefix of " << n;
    }

    // These places are taken from the intact link. They hold for every change below because each
    // is made to a new copy.
    const std::size_t li = 0x4C;
    const std::uint32_t liSize = u32At(good, li);
    const std::size_t wd = li + liSize;
    // One change that must be enough to have the link refused. An offset can be wrong without
    // lying outside: a Unicode suffix at liSize - 1 leaves one byte, too few for its two-byte
    // zero. The last string loses its end when both bytes before wd are overwritten.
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
        // Asks for the spare capacity back, which the erased terminal block would leave, so that a
        // read past the end also leaves the allocation and can be noticed.
        b.shrink_to_fit();
        std::string error;
        EXPECT_FALSE(decodeShellLink(b, out, &error)) << m.what;
        // A refusal must also say why, whichever check found it.
        EXPECT_FALSE(error.empty()) << m.what;
    }

    // Any single byte forced to 0x00 or 0xFF: decoded or refused, never read out of bounds.
    for (std::size_t at = 0; at < good.size(); ++at)
        for (std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
            // The result is not checked, since many changes, such as another letter in the path,
            // still make a valid link.
            std::vector<std::uint8_t> b = good;
            b[at] = v;
            decodeShellLink(b, out);
        }
}

// ---- files on disk ----------------------------------------------------------------

TEST(ShellLinkFile, ReplacesAnExistingLinkAndLeavesNothingElse) {
    TempDir dir;
    const std::string file = dir.path + "/Edi\xC3\xA7\xC3\xA3o.lnk";
    ASSERT_TRUE(saveShellLink({"C:\\old.exe", "", 0, true}, file));
    // The second save goes over an existing file, which must end up holding only the new link.
    ASSERT_TRUE(saveShellLink(sample, file));
    ShellLink back;
    std::string error;
    ASSERT_TRUE(loadShellLink(file, back, &error)) << error;
    EXPECT_EQ(back.path, sample.path);
    EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"Edi\xC3\xA7\xC3\xA3o.lnk"});
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The link gets the rights of any newly made file, 0644 under a mask of 022. The private 0600
    // usual for temporary files would show up here.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(ShellLinkFile, FailedWritesKeepTheOldLink) {
    TempDir dir;
    const std::string file = dir.path + "/atalho.lnk";
    const ShellLink old{"C:\\old.exe", "", 0, true};
    ASSERT_TRUE(saveShellLink(old, file));
    // The raw bytes are kept, so that even a change the decoder would not notice counts as damage.
    const std::string oldBytes = kalimo::testing::readFile(file);

    // Missing folder.
    EXPECT_FALSE(saveShellLink(sample, dir.path + "/nao-existe/atalho.lnk"));
    // The name is taken by a folder: the rename fails after the data was written.
    ASSERT_TRUE(fs::create_directory(dir.path + "/pasta.lnk"));
    EXPECT_FALSE(saveShellLink(sample, dir.path + "/pasta.lnk"));
    // The folder that holds the name must survive the failed save.
    EXPECT_TRUE(fs::is_directory(dir.path + "/pasta.lnk"));

    // The disk fills up in the middle of the write (a file size limit stands in).
    ShellLink big = sample;
    // 2000 characters are 4000 bytes in UTF-16, far beyond the limit of 512 set below, so the
    // write cannot be completed.
    big.workingDirectory = std::string(2000, 'w');
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write returns an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise the limit
    // again afterwards.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are back, so that a
    // failure report is not held to 512 bytes itself.
    const bool wrote = saveShellLink(big, file);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);

    EXPECT_EQ(kalimo::testing::readFile(file), oldBytes);
    // The list shows that none of the three failed saves left a temporary file.
    EXPECT_EQ(filesIn(dir.path), (std::vector<std::string>{"atalho.lnk", "pasta.lnk"}));
}

TEST(ShellLinkFile, ReadOnlyFolderIsRefused) {
    TempDir dir;
    const std::string file = dir.path + "/atalho.lnk";
    ASSERT_TRUE(saveShellLink({"C:\\old.exe", "", 0, true}, file));
    const std::string oldBytes = kalimo::testing::readFile(file);
    // The folder can still be listed and read, but no entry can be added, renamed or removed in
    // it.
    ASSERT_EQ(::chmod(dir.path.c_str(), 0555), 0);
    // Root writes into any folder; the test suite runs this one as an ordinary user
    // (tests/CMakeLists.txt), so only a run by hand as root gets here.
    if (::access(dir.path.c_str(), W_OK) == 0)
        KALIMO_SKIP_OR_FAIL_ON_CI("running with rights that ignore folder permissions");
    EXPECT_FALSE(saveShellLink(sample, file));
    EXPECT_EQ(kalimo::testing::readFile(file), oldBytes);
    EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"atalho.lnk"});
}

TEST(ShellLinkFile, ExternalReaderSeesTargetAndWorkingDirectory) {
    // An empty result means that the program is not installed. The test is then skipped, as there
    // is nothing to compare with.
    const std::string lnkinfo = platform::onSearchPath("lnkinfo");
    if (lnkinfo.empty()) GTEST_SKIP() << "lnkinfo not installed";
    TempDir dir;
    const std::string file = dir.path + "/atalho.lnk";
    const std::string report = dir.path + "/report.txt";
    // One link with a working directory and one without, since the report must leave the line out
    // when there is none.
    for (const ShellLink& link : {sample, ShellLink{"/home/u/bin/prog", "", 0, true}}) {
        ASSERT_TRUE(saveShellLink(link, file));
        ASSERT_EQ(kalimo::testing::runProgram(lnkinfo, {file}, {}, report, report), 0)
            << kalimo::testing::readFile(report);
        const std::string text = kalimo::testing::readFile(report);
        // The newline is part of the text looked for, so a target with anything after it does not
        // match.
        EXPECT_NE(text.find("Local path\t\t\t: " + cp1252ToUtf8(link.path) + "\n"), std::string::npos) << text;
        if (link.workingDirectory.empty())
            EXPECT_EQ(text.find("Working directory"), std::string::npos) << text;
        else
            EXPECT_NE(text.find("Working directory\t\t: " + cp1252ToUtf8(link.workingDirectory) + "\n"),
                      std::string::npos)
                << text;
    }
}

// ---- the desktop folder and names ---------------------------------------------------

TEST(DesktopFolder, EnvironmentThenUserDirsThenDesktop) {
    TempDir home;
    ScopedEnv env;
    env.set("HOME", home.path);
    // Both variables are removed so that the settings of whoever runs the tests cannot answer. The
    // file is then looked for in .config under HOME, and it does not exist yet.
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("XDG_DESKTOP_DIR", std::nullopt);
    EXPECT_EQ(desktopDirectory(), home.path + "/Desktop");

    fs::create_directories(home.path + "/.config");
    // Opening the stream empties the file, so each call replaces all that the one before wrote.
    const auto writeDirs = [&](const std::string& dir, const std::string& text) {
        std::ofstream(dir + "/user-dirs.dirs") << text;
    };
    writeDirs(home.path + "/.config",
              "# written by the desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
              "XDG_DESKTOP_DIR=\"$HOME/\xC3\x81rea de Trabalho\"\n");
    EXPECT_EQ(desktopDirectory(), home.path + "/\xC3\x81rea de Trabalho");

    // A line that cannot be used gives the Desktop folder again: a relative path, $HOMEX, which is
    // not $HOME, a line commented out, or a value without its closing quote. Blanks around the
    // name and the equals sign are allowed, and \" stands for a quote.
    const struct {
        const char* line;
        std::string expected;
    } lines[] = {
        {"XDG_DESKTOP_DIR=\"/srv/mesa\"", "/srv/mesa"},
        {"  XDG_DESKTOP_DIR = \"$HOME/a \\\"b\\\"\"", home.path + "/a \"b\""},
        {"XDG_DESKTOP_DIR=\"$HOME\"", home.path},
        {"XDG_DESKTOP_DIR=\"relativo/mesa\"", home.path + "/Desktop"},     // not allowed: ignored
        {"XDG_DESKTOP_DIR=\"$HOMEX/mesa\"", home.path + "/Desktop"},
        {"#XDG_DESKTOP_DIR=\"/srv/mesa\"", home.path + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"/srv/sem-fim", home.path + "/Desktop"},
    };
    for (const auto& l : lines) {
        writeDirs(home.path + "/.config", std::string(l.line) + "\n");
        EXPECT_EQ(desktopDirectory(), l.expected) << l.line;
    }

    // XDG_CONFIG_HOME moves the file.
    TempDir config;
    writeDirs(config.path, "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n");
    env.set("XDG_CONFIG_HOME", config.path);
    EXPECT_EQ(desktopDirectory(), home.path + "/Mesa");

    // The variable wins when absolute; a relative one is ignored.
    env.set("XDG_DESKTOP_DIR", "/tmp/area/");
    // The final slash is dropped, so that a file name can be joined with one slash.
    EXPECT_EQ(desktopDirectory(), "/tmp/area");
    env.set("XDG_DESKTOP_DIR", "area");
    // An ignored variable falls back to the user-dirs file and not straight to Desktop.
    EXPECT_EQ(desktopDirectory(), home.path + "/Mesa");

    env.set("XDG_DESKTOP_DIR", "/tmp/area");
    // The name comes in the core's code page and the path leaves in UTF-8: E7 becomes C3 A7 and E3
    // becomes C3 A3.
    EXPECT_EQ(desktopLinkPath("Edi\xE7\xE3o", ".lnk"), "/tmp/area/Edi\xC3\xA7\xC3\xA3o.lnk");
}

TEST(DesktopFolder, LinkNameProblems) {
    using P = LinkNameProblem;
    // The limit is 255 bytes for name and extension together, measured in UTF-8. 247 + 8 for
    // ".desktop" just fits and 248 + 8 does not, while 248 + 4 for ".lnk" does. 124 accented
    // letters take 248 bytes, so with ".desktop" they make 256.
    const struct {
        std::string name;
        std::string extension;
        P problem;
    } cases[] = {
        {"Editor", ".desktop", P::none},
        {"Calculadora do Jo\xE3o", ".lnk", P::none},
        {".oculto", ".desktop", P::none},
        {"a..b", ".desktop", P::none},
        {"\x80 conversor", ".desktop", P::none},
        {"", ".desktop", P::empty},
        {".", ".desktop", P::reserved},
        {"..", ".lnk", P::reserved},
        {"a/b", ".desktop", P::separator},
        {"../fora", ".desktop", P::separator},
        {"a\\b", ".lnk", P::separator},
        {std::string("a\0b", 3), ".desktop", P::control},
        {"linha\nnova", ".desktop", P::control},
        {"tab\t", ".desktop", P::control},
        {"del\x7F", ".desktop", P::control},
        {"c1\x81", ".desktop", P::control},   // undefined in the code page: a C1 control
        {std::string(247, 'a'), ".desktop", P::none},
        {std::string(248, 'a'), ".desktop", P::tooLong},   // no room for ".desktop"
        {std::string(248, 'a'), ".lnk", P::none},
        {std::string(124, '\xE9'), ".desktop", P::tooLong},   // 248 bytes once in UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkNameProblem(c.name, c.extension), c.problem) << '"' << c.name << '"' << c.extension;
}

// ---- freedesktop launcher -------------------------------------------------------------

TEST(DesktopLauncher, QuotesExecAndWritesAValidExecutableEntry) {
    // Exec is escaped twice. Inside the quotes $, ` and " get a backslash, and then the rules for
    // string values double that backslash, so $HOME is written \\$HOME. A percent sign is doubled
    // because a single one begins a field code.
    const struct {
        std::string path;
        std::string exec;
    } quoting[] = {
        {"/usr/bin/editor", "Exec=\"/usr/bin/editor\""},
        {"/home/u/Meus programas/jogo", "Exec=\"/home/u/Meus programas/jogo\""},
        {"/x/a;rm -rf ~ &|<>*?#()'", "Exec=\"/x/a;rm -rf ~ &|<>*?#()'\""},
        {"/x/$HOME/`id`/\"q\"", "Exec=\"/x/\\\\$HOME/\\\\`id\\\\`/\\\\\"q\\\\\"\""},
        {"C:\\Temp\\prog.exe", "Exec=\"C:/Temp/prog.exe\""},   // a '\\' of the core is this host's '/'
        {"/x/100%u", "Exec=\"/x/100%%u\""},
        {"/x/a\xE7\xE3o", "Exec=\"/x/a\xC3\xA7\xC3\xA3o\""},
    };
    for (const auto& q : quoting) {
        const std::string text = desktopLauncherText("Jogo", {q.path, "", 0, true});
        // The line breaks on both sides make this a match of the whole line, not of part of a
        // longer one.
        EXPECT_NE(text.find("\n" + q.exec + "\n"), std::string::npos) << q.path << "\n" << text;
    }

    const std::string text = desktopLauncherText(" Edi\xE7\xE3o \\ ", sample);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // A blank at either end is written \s, since it would otherwise be lost when the file is read;
    // the backslash of the name is doubled.
    EXPECT_NE(text.find("\nName=\\sEdi\xC3\xA7\xC3\xA3o \\\\\\s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=C:/Usu\xC3\xA1rios/Jo\xC3\xA3o\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-KDE-Shortcuts=Ctrl+Alt+Shift+Q\n"), std::string::npos) << text;

    const std::string none = desktopLauncherText("Jogo", {"/usr/bin/jogo", "", 0, true});
    // Without a folder or a hot key the whole line is left out, not written with an empty value.
    EXPECT_EQ(none.find("Path="), std::string::npos);
    EXPECT_EQ(none.find("X-KDE-Shortcuts"), std::string::npos);
    // In 0x0641 the high byte 6 is control (2) and alt (4), and 0x41 is A. In 0x0570 the 5 is
    // shift and alt, and 0x70 is F1.
    EXPECT_EQ(hotKeyText(0x0641), "Ctrl+Alt+A");
    EXPECT_EQ(hotKeyText(0x0351), "Ctrl+Shift+Q");
    EXPECT_EQ(hotKeyText(0x0570), "Alt+Shift+F1");
    // A key that has no name here gives no text at all, not the modifiers alone.
    EXPECT_EQ(hotKeyText(0x06BA), "");
    // No key may carry a line break: refused instead of written as two keys.
    EXPECT_TRUE(desktopLauncherText("Jogo", {"/x\nTerminal=true", "", 0, true}).empty());

    TempDir dir;
    const std::string file = dir.path + "/Edi\xC3\xA7\xC3\xA3o.desktop";
    ASSERT_TRUE(saveDesktopLauncher("Edi\xE7\xE3o", {"/home/u/Meus programas/$jogo`x`", "/home/u", 0x0751, true}, file));
    // The second save must replace the text, keep the file executable and leave no other file in
    // the folder, as the checks below show.
    ASSERT_TRUE(saveDesktopLauncher("Edi\xE7\xE3o", sample, file));   // replaced
    EXPECT_EQ(kalimo::testing::readFile(file), desktopLauncherText("Edi\xE7\xE3o", sample));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Some desktops start a launcher only when its file is executable.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(filesIn(dir.path).size(), 1u);

    const std::string validate = platform::onSearchPath("desktop-file-validate");
    // This comes last because a skip ends the test: the checks above have run even where the
    // validator is missing.
    if (validate.empty()) GTEST_SKIP() << "desktop-file-validate not installed";
    TempDir reports;
    const std::string report = reports.path + "/validate.txt";
    // The same awkward paths go to an independent reader, which must accept each file and not just
    // find the expected line in it.
    for (const auto& q : quoting) {
        ASSERT_TRUE(saveDesktopLauncher("Jogo", {q.path, "/tmp", 0x0641, true}, file));
        EXPECT_EQ(kalimo::testing::runProgram(validate, {file}, {}, report, report), 0)
            << q.path << "\n" << kalimo::testing::readFile(report);
    }
}
