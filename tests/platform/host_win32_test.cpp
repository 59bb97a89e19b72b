// The Windows host: links written by the shell's own link object and read back by our
// reader, whole-file replacement, the text conversions at the API border and the
// folders the settings are looked for in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "formats/shell_link.h"
#include "platform/desktop.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/win32/wide_text.h"
#include "support/world.h"

#include <windows.h>

#include <shellapi.h>

using namespace platform;
using namespace formats;
namespace fs = std::filesystem;

namespace {
std::string temporaryFolder() { return kalimo::testing::makeTempDir(); }

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::uint32_t u32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

// The link's single-byte target, as a program in the system's code page reads it.
std::wstring codePageTargetOf(const std::string& linkFile) {
    const std::string b = kalimo::testing::readFile(linkFile);
    // No item-id list (its names would be in the writer's code page): the LinkInfo follows the header.
    if ((b.at(0x14) & 0x01) != 0 || (b.at(0x14) & 0x02) == 0) {
        ADD_FAILURE() << "an item-id list, or no LinkInfo";
        return L"";
    }
    const std::size_t at = 0x4C + u32At(b, 0x4C + 0x10);
    const std::string ansi = b.c_str() + std::min(at, b.size());
    DWORD page = 0;
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(wchar_t));
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(MultiByteToWideChar(page, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), static_cast<int>(wide.size())));
    return wide;
}
}  // namespace

TEST(Win32ShellLink, TheShellsLinkReadsBackWithOurReader) {
    const std::string dir = temporaryFolder();
    const std::string file = dir + "\\Edi\xC3\xA7\xC3\xA3o.lnk";   // the link's own name is UTF-8, a host path
    struct Case {
        ShellLink link;
    } cases[] = {
        {{"C:\\Arquivos de programas\\Edi\xE7\xE3o\\prog.exe", "C:\\Usu\xE1rios\\Jo\xE3o", 0x064B, true}},
        {{"C:\\windows\\notepad.exe", "", 0, true}},   // no working directory, no hot key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.path);
        ASSERT_TRUE(saveShellLink(c.link, file));
        ShellLink back;
        std::string error;
        ASSERT_TRUE(loadShellLink(file, back, &error)) << error;
        EXPECT_EQ(back.path, c.link.path);
        EXPECT_EQ(back.workingDirectory, c.link.workingDirectory);
        EXPECT_EQ(back.hotKey, c.link.hotKey);
        EXPECT_EQ(codePageTargetOf(file), win32::wideFromCp1252(c.link.path));
    }
    // Only the link is left in the folder: no temporary file of the save.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Edi\xC3\xA7\xC3\xA3o.lnk"});
    fs::remove_all(dir);
}

TEST(Win32ShellLink, ATargetOutsideTheCodePageIsReachedByItsShortName) {
    const std::string dir = temporaryFolder();
    const std::string folder = dir + "\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";   // three katakana, UTF-8
    fs::create_directories(fs::u8path(folder));
    std::ofstream(fs::u8path(folder + "\\prog.exe")) << "x";
    const std::string file = dir + "\\a.lnk";
    ShellLink link{corePath(folder + "\\prog.exe"), "", 0, true};
    link.hostPath = folder + "\\prog.exe";
    ASSERT_TRUE(saveShellLink(link, file));
    // The single-byte form names the same file; the Unicode form names it as it is.
    const std::wstring shortTarget = codePageTargetOf(file);
    EXPECT_NE(GetFileAttributesW(shortTarget.c_str()), INVALID_FILE_ATTRIBUTES) << win32::utf8FromWide(shortTarget);
    ShellLink back;
    ASSERT_TRUE(loadShellLink(file, back));
    EXPECT_EQ(back.path, win32::cp1252FromWide(win32::wideFromUtf8(link.hostPath)));   // '?' for each katakana
    fs::remove_all(fs::u8path(dir));
}

TEST(Win32ShellLink, AFailedSaveKeepsTheOldLink) {
    const std::string dir = temporaryFolder();
    const std::string file = dir + "\\a.lnk";
    ASSERT_TRUE(saveShellLink({"C:\\velho.exe", "", 0, true}, file));
    EXPECT_FALSE(saveShellLink({"", "", 0, true}, file));                            // no target
    EXPECT_FALSE(saveShellLink({std::string("C:\\a\0b.exe", 10), "", 0, true}, file));   // a NUL inside
    EXPECT_FALSE(saveShellLink({"C:\\novo.exe", "", 0, true}, dir + "\\falta\\a.lnk"));  // no such folder
    ShellLink back;
    ASSERT_TRUE(loadShellLink(file, back));
    EXPECT_EQ(back.path, "C:\\velho.exe");
    fs::remove_all(dir);
}

TEST(Win32Files, ReplaceFileWritesWholeOrNotAtAll) {
    const std::string dir = temporaryFolder();
    const std::string file = dir + "\\nota.txt";
    ASSERT_TRUE(replaceFile(file, bytesOf("primeiro")));
    ASSERT_TRUE(replaceFile(file, bytesOf("segundo")));
    EXPECT_EQ(kalimo::testing::readFile(file), "segundo");
    EXPECT_FALSE(replaceFile(dir + "\\falta\\nota.txt", bytesOf("x")));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u);
    fs::remove_all(dir);
}

TEST(Win32Text, ConversionsAtTheApiBorder) {
    std::string every;
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    EXPECT_EQ(win32::cp1252FromWide(win32::wideFromCp1252(every)), every);
    EXPECT_EQ(win32::wideFromCp1252("\x80\xE1"), L"\u20AC\u00E1");
    EXPECT_EQ(win32::cp1252FromWide(L"a\u4E2Db\U0001F600c"), "a?b?c");   // outside the code page, one '?' each
    const std::string utf8 = "Jo\xC3\xA3o \xF0\x9F\x98\x80";
    EXPECT_EQ(win32::wideFromUtf8(utf8), L"Jo\u00E3o \U0001F600");
    EXPECT_EQ(win32::utf8FromWide(win32::wideFromUtf8(utf8)), utf8);
}

TEST(Win32Text, CommandLineArgumentsSplitBackAsGiven) {
    const std::wstring cases[] = {L"", L"simples", L"com espa\u00E7o", L"aspas \"dentro\"", L"C:\\pasta\\",
                                  L"barra\\\"aspas", L"\\\\servidor\\x y\\"};
    for (const std::wstring& arg : cases) {
        std::wstring line = L"prog.exe " + win32::commandLineArgument(arg);
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(argv, nullptr);
        ASSERT_EQ(count, 2) << win32::utf8FromWide(line);
        EXPECT_EQ(std::wstring(argv[1]), arg) << win32::utf8FromWide(line);
        LocalFree(argv);
    }
}

TEST(Win32Folders, TheWindowsDirectoryThenTheProgramsFolder) {
    std::string saved = std::getenv("KALIMO_WINDIR") ? std::getenv("KALIMO_WINDIR") : "";
    setEnvironment("KALIMO_WINDIR", "");
    wchar_t windows[MAX_PATH + 1] = L"";
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH + 1), 0u);
    std::string program = modulePath().substr(0, modulePath().find_last_of('\\'));
    EXPECT_EQ(settingsDirectories(), (std::vector<std::string>{win32::utf8FromWide(windows), program}));
    EXPECT_EQ(windowsDirectory(), win32::utf8FromWide(windows));
    EXPECT_EQ(startingDirectory(), program);
    EXPECT_EQ(installDataDirectory(), program);
    setEnvironment("KALIMO_WINDIR", saved);
}

TEST(Win32Directories, NamesOutsideTheCodePageAndTheRootsOfDrives) {
    const std::string dir = temporaryFolder();
    const std::string katakana = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";
    fs::create_directories(fs::u8path(dir + "\\" + katakana));
    std::ofstream(fs::u8path(dir + "\\" + katakana + "\\prog.exe")) << "x";

    // The search gives the name as the host holds it, shown with '?', reached by its short name.
    std::vector<FindRecord> found;
    ASSERT_TRUE(findFiles(corePath(dir), "*.*", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].hostName, katakana);
    EXPECT_EQ(found[0].name, "???");
    EXPECT_FALSE(found[0].exactName);
    EXPECT_TRUE(found[0].attributes & attributeDirectory);
    const std::string core = corePath(dir) + "\\" + found[0].pathName() + "\\prog.exe";
    EXPECT_EQ(hostPath(core), dir + "\\" + katakana + "\\prog.exe");
    EXPECT_EQ(corePath(dir + "/" + katakana + "/prog.exe"), core);   // either separator
    EXPECT_TRUE(isDirectory(corePath(dir) + "\\" + found[0].shortName));

    // A drive's root is its root, wherever the drive's current folder is.
    wchar_t saved[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(win32::wideFromUtf8(dir + "\\" + katakana).c_str());
    std::vector<FindRecord> root;
    ASSERT_TRUE(findFiles("C:\\", "*", root));
    EXPECT_TRUE(std::any_of(root.begin(), root.end(), [](const FindRecord& r) { return r.hostName == "windows"; }));
    SetCurrentDirectoryW(saved);

    struct Case {
        std::string host, core;
    } roots[] = {
        {"C:\\", "C:\\"}, {"C:/windows/", "C:\\windows\\"}, {"\\\\servidor\\pasta\\a.txt", "\\\\servidor\\pasta\\a.txt"},
        {"\\windows", "\\windows"}, {"C:prog.exe", "C:prog.exe"},
    };
    for (const Case& c : roots) {
        EXPECT_EQ(corePath(c.host), c.core) << c.host;
        EXPECT_EQ(hostPath(c.core), c.core) << c.core;
    }
    fs::remove_all(fs::u8path(dir));
}
