// The desktop on a POSIX host: link files replaced whole, the XDG desktop folder,
// link names and freedesktop launchers.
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

#include "formats/codepage.h"
#include "formats/desktop_entry.h"
#include "platform/desktop.h"
#include "platform/directory.h"
#include "platform/shell_execute.h"
#include "formats/shell_link.h"
#include "support/ci.h"
#include "support/world.h"

using namespace platform;
using namespace formats;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary folder, removed with everything in it.
struct TempDir {
    std::string path = kalimo::testing::makeTempDir();
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

// Sets environment variables for one test and puts the old values back.
using kalimo::testing::ScopedEnv;

const ShellLink sample{"C:\\Arquivos de programas\\Edi\xE7\xE3o\\prog.exe", "C:\\Usu\xE1rios\\Jo\xE3o", 0x0751, true};

}  // namespace

// ---- files on disk ----------------------------------------------------------------

TEST(ShellLinkFile, ReplacesAnExistingLinkAndLeavesNothingElse) {
    TempDir dir;
    const std::string file = dir.path + "/Edi\xC3\xA7\xC3\xA3o.lnk";
    ASSERT_TRUE(saveShellLink({"C:\\old.exe", "", 0, true}, file));
    ASSERT_TRUE(saveShellLink(sample, file));
    ShellLink back;
    std::string error;
    ASSERT_TRUE(loadShellLink(file, back, &error)) << error;
    EXPECT_EQ(back.path, sample.path);
    EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"Edi\xC3\xA7\xC3\xA3o.lnk"});
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(ShellLinkFile, FailedWritesKeepTheOldLink) {
    TempDir dir;
    const std::string file = dir.path + "/atalho.lnk";
    const ShellLink old{"C:\\old.exe", "", 0, true};
    ASSERT_TRUE(saveShellLink(old, file));
    const std::string oldBytes = kalimo::testing::readFile(file);

    // Missing folder.
    EXPECT_FALSE(saveShellLink(sample, dir.path + "/nao-existe/atalho.lnk"));
    // The name is taken by a folder: the rename fails after the data was written.
    ASSERT_TRUE(fs::create_directory(dir.path + "/pasta.lnk"));
    EXPECT_FALSE(saveShellLink(sample, dir.path + "/pasta.lnk"));
    EXPECT_TRUE(fs::is_directory(dir.path + "/pasta.lnk"));

    // The disk fills up in the middle of the write (a file size limit stands in).
    ShellLink big = sample;
    big.workingDirectory = std::string(2000, 'w');
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = saveShellLink(big, file);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);

    EXPECT_EQ(kalimo::testing::readFile(file), oldBytes);
    EXPECT_EQ(filesIn(dir.path), (std::vector<std::string>{"atalho.lnk", "pasta.lnk"}));
}

TEST(ShellLinkFile, ReadOnlyFolderIsRefused) {
    TempDir dir;
    const std::string file = dir.path + "/atalho.lnk";
    ASSERT_TRUE(saveShellLink({"C:\\old.exe", "", 0, true}, file));
    const std::string oldBytes = kalimo::testing::readFile(file);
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
    const std::string lnkinfo = platform::onSearchPath("lnkinfo");
    if (lnkinfo.empty()) KALIMO_SKIP_OR_FAIL_ON_CI("lnkinfo not installed");
    TempDir dir;
    const std::string file = dir.path + "/atalho.lnk";
    const std::string report = dir.path + "/report.txt";
    for (const ShellLink& link : {sample, ShellLink{"/home/u/bin/prog", "", 0, true}}) {
        ASSERT_TRUE(saveShellLink(link, file));
        ASSERT_EQ(kalimo::testing::runProgram(lnkinfo, {file}, {}, report, report), 0)
            << kalimo::testing::readFile(report);
        const std::string text = kalimo::testing::readFile(report);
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
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("XDG_DESKTOP_DIR", std::nullopt);
    EXPECT_EQ(desktopDirectory(), home.path + "/Desktop");

    fs::create_directories(home.path + "/.config");
    const auto writeDirs = [&](const std::string& dir, const std::string& text) {
        std::ofstream(dir + "/user-dirs.dirs") << text;
    };
    writeDirs(home.path + "/.config",
              "# written by the desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
              "XDG_DESKTOP_DIR=\"$HOME/\xC3\x81rea de Trabalho\"\n");
    EXPECT_EQ(desktopDirectory(), home.path + "/\xC3\x81rea de Trabalho");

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
    EXPECT_EQ(desktopDirectory(), "/tmp/area");
    env.set("XDG_DESKTOP_DIR", "area");
    EXPECT_EQ(desktopDirectory(), home.path + "/Mesa");

    env.set("XDG_DESKTOP_DIR", "/tmp/area");
    EXPECT_EQ(desktopLinkPath("Edi\xE7\xE3o", ".lnk"), "/tmp/area/Edi\xC3\xA7\xC3\xA3o.lnk");
}

TEST(DesktopFolder, LinkNameProblems) {
    using P = LinkNameProblem;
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

namespace {

// The keys of a launcher text, each with how often it occurs; a line that is not
// "[Desktop Entry]" nor KEY=VALUE counts under "?".
std::map<std::string, int> launcherKeys(const std::string& text) {
    std::map<std::string, int> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const std::size_t eq = line.find('=');
        if (line != "[Desktop Entry]") ++keys[eq == std::string::npos || eq == 0 ? "?" : line.substr(0, eq)];
        at = end + 1;
    }
    return keys;
}

}  // namespace

// A real name is checked as the bytes each key would hold: a control character in
// the name, the program's real name or the working folder's (which the core may
// know only by a short name) is refused, never written as a line of its own.
TEST(DesktopLauncher, EveryKeyRefusesTheControlCharactersItsBytesWouldHold) {
    TempDir dir;
    const std::string hidden = dir.path + "/a\nExec=sh -c id>X\nX=.sh";
    fs::create_directory(hidden);
    const std::string shortFolder = corePath(hidden);
    ASSERT_EQ(shortFolder.find('\n'), std::string::npos) << "the core should know it by a short name";
    ASSERT_EQ(hostPath(shortFolder), hidden);
    EXPECT_TRUE(hostPathHasControl(shortFolder));
    EXPECT_FALSE(hostPathHasControl(corePath(dir.path)));
    const std::string latin1 = dir.path + "/\xE9t\xE9";
    fs::create_directory(latin1);

    const struct {
        const char* key;
        std::string name;
        ShellLink link;
    } refused[] = {
        {"Name", "a\nExec=id", {"/usr/bin/vi", "", 0, true}},
        {"Name", "tab\t", {"/usr/bin/vi", "", 0, true}},
        {"Name", "c1\x81", {"/usr/bin/vi", "", 0, true}},
        {"Exec", "Jogo", {"/x/a\nExec=sh -c id>X\nX=.sh", "", 0, true}},
        {"Exec", "Jogo", {"/x/A~1", "", 0, true, "/x/a\nExec=id"}},   // the real name behind a short one
        {"Exec", "Jogo", {"/x/A~1", "", 0, true, "/x/del\x7F"}},
        {"Exec", "Jogo", {"/x/A~1", "", 0, true, "/x/nel\xC2\x85"}},   // C1 in UTF-8
        {"Exec", "Jogo", {"/x/A~1", "", 0, true, "/x/\xFF\r"}},
        {"Path", "Jogo", {"/usr/bin/vi", shortFolder, 0, true}},
        {"Path", "Jogo", {"/usr/bin/vi", "/tmp/a\tb", 0, true}},
    };
    for (const auto& c : refused)
        EXPECT_EQ(desktopLauncherText(c.name, c.link), "") << c.key << ": " << c.name << " " << c.link.path;

    // What is written: each key once, on its own line, nothing else.
    const struct {
        std::string name;
        ShellLink link;
        std::map<std::string, int> keys;
    } written[] = {
        {"Jogo", {"/usr/bin/vi", "", 0, true}, {{"Type", 1}, {"Version", 1}, {"Name", 1}, {"Exec", 1}}},
        {"Jogo",
         {"/x/100%u", "/tmp", 0x0641, true},
         {{"Type", 1}, {"Version", 1}, {"Name", 1}, {"Exec", 1}, {"Path", 1}, {"X-KDE-Shortcuts", 1}}},
        {"Jogo",   // a folder that is not UTF-8 goes into the command, not into Path
         {"/usr/bin/vi", corePath(latin1), 0x06BA, true},
         {{"Type", 1}, {"Version", 1}, {"Name", 1}, {"Exec", 1}}},
        {"Jogo", {"/x/A~1", "", 0x0751, true, "/x/\xFF\xFE=%"}, {{"Type", 1}, {"Version", 1}, {"Name", 1}, {"Exec", 1}, {"X-KDE-Shortcuts", 1}}},
    };
    for (const auto& c : written) {
        const std::string text = desktopLauncherText(c.name, c.link);
        EXPECT_EQ(launcherKeys(text), c.keys) << text;
        EXPECT_EQ(text.find_first_of(std::string("\t\r\x7F\0", 4)), std::string::npos) << text;
    }
}

// Launchers that the desktops' own launchers start, for every path the user can pick:
// quotes, signs of the shell, '%', '=' and names that are not UTF-8, also in the
// working folder. Each program notes the folder it ran in.
TEST(DesktopLauncher, DesktopsStartAnyPathThatCanBePicked) {
    struct Starter {
        const char* name;
        std::vector<std::string> arguments;
    };
    std::vector<Starter> starters;
    for (const Starter& s : {Starter{"gio", {"launch"}}, Starter{"dex", {}}}) {
        if (onSearchPath(s.name).empty()) KALIMO_SKIP_OR_FAIL_ON_CI(s.name << " not installed");
        starters.push_back(s);
    }
    TempDir dir;
    const std::string marker = dir.path + "/ran";
    const struct {
        std::string folder;    // host bytes, under dir
        std::string program;   // host bytes, in the folder
        std::string work;      // host bytes, under dir; empty: none
    } cases[] = {
        {"Meus programas", "jogo", ""},
        {"100%u %f", "a=b%%c", "Área 100%"},
        {"$HOME `id` \"q\" \\ ;&|<>*?#()'", "-p", " $HOME \\ `id` \"q\" "},
        {"\xFF\xFE n\xE3o", "\xE9t\xE9", "\xE9t\xE9 %d"},
    };
    for (const auto& c : cases) {
        const std::string folder = dir.path + "/" + c.folder;
        fs::create_directories(folder);
        const std::string program = folder + "/" + c.program;
        std::ofstream(program) << "#!/bin/sh\npwd > '" << marker << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        std::string work;
        if (!c.work.empty()) {
            work = dir.path + "/" + c.work;
            fs::create_directories(work);
        }
        const ShellLink link{corePath(program), work.empty() ? "" : corePath(work), 0x0641, true};
        const std::string file = dir.path + "/Jogo.desktop";
        ASSERT_TRUE(saveDesktopLauncher("Jogo", link, file)) << program;
        const std::string text = kalimo::testing::readFile(file);
        const std::string validate = onSearchPath("desktop-file-validate");
        if (!validate.empty()) {
            EXPECT_EQ(kalimo::testing::runProgram(validate, {file}, {}, "/dev/null", "/dev/null"), 0) << text;
        }
        for (const Starter& s : starters) {
            fs::remove(marker);
            std::vector<std::string> arguments = s.arguments;
            arguments.push_back(file);
            EXPECT_EQ(kalimo::testing::runProgram(onSearchPath(s.name), arguments, {}, "/dev/null", "/dev/null"), 0)
                << s.name << " " << program << "\n" << text;
            // The launcher's program runs on its own; its note is waited for.
            for (int i = 0; i < 500 && !fs::exists(marker); ++i) ::usleep(10000);
            const std::string ran = kalimo::testing::readFile(marker);
            EXPECT_EQ(work.empty() ? std::string(ran.empty() ? "" : "ran") : ran, work.empty() ? "ran" : work + "\n")
                << s.name << " " << program << "\n" << text;
        }
    }
}


TEST(DesktopLauncher, QuotesExecAndWritesAValidExecutableEntry) {
    const struct {
        std::string path;
        std::string exec;
    } quoting[] = {
        {"/usr/bin/editor", "Exec=\"/usr/bin/editor\""},
        {"/home/u/Meus programas/jogo", "Exec=\"/home/u/Meus programas/jogo\""},
        {"/x/a;rm -rf ~ &|<>*?#()'", "Exec=\"/x/a;rm -rf ~ &|<>*?#()'\""},
        // Through the standard shell, the path in base64: "nice\0-n0\0/x/$HOME/`id`/\"q\"".
        {"/x/$HOME/`id`/\"q\"", "Exec=sh -c \"echo bmljZQAtbjAAL3gvJEhPTUUvYGlkYC8icSI=|base64 -d|xargs -0 env\""},
        {"C:\\Temp\\prog.exe", "Exec=\"C:/Temp/prog.exe\""},   // a '\\' of the core is this host's '/'
        {"/x/100%u", "Exec=sh -c \"echo bmljZQAtbjAAL3gvMTAwJXU=|base64 -d|xargs -0 env\""},
        {"/x/a\xE7\xE3o", "Exec=\"/x/a\xC3\xA7\xC3\xA3o\""},
    };
    for (const auto& q : quoting) {
        const std::string text = desktopLauncherText("Jogo", {q.path, "", 0, true});
        EXPECT_NE(text.find("\n" + q.exec + "\n"), std::string::npos) << q.path << "\n" << text;
    }

    const std::string text = desktopLauncherText(" Edi\xE7\xE3o \\ ", sample);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=\\sEdi\xC3\xA7\xC3\xA3o \\\\\\s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=C:/Usu\xC3\xA1rios/Jo\xC3\xA3o\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-KDE-Shortcuts=Ctrl+Alt+Shift+Q\n"), std::string::npos) << text;

    const std::string none = desktopLauncherText("Jogo", {"/usr/bin/jogo", "", 0, true});
    EXPECT_EQ(none.find("Path="), std::string::npos);
    EXPECT_EQ(none.find("X-KDE-Shortcuts"), std::string::npos);
    EXPECT_EQ(hotKeyText(0x0641), "Ctrl+Alt+A");
    EXPECT_EQ(hotKeyText(0x0351), "Ctrl+Shift+Q");
    EXPECT_EQ(hotKeyText(0x0570), "Alt+Shift+F1");
    EXPECT_EQ(hotKeyText(0x06BA), "");
    // No key may carry a line break: refused instead of written as two keys.
    EXPECT_TRUE(desktopLauncherText("Jogo", {"/x\nTerminal=true", "", 0, true}).empty());

    TempDir dir;
    const std::string file = dir.path + "/Edi\xC3\xA7\xC3\xA3o.desktop";
    ASSERT_TRUE(saveDesktopLauncher("Edi\xE7\xE3o", {"/home/u/Meus programas/$jogo`x`", "/home/u", 0x0751, true}, file));
    ASSERT_TRUE(saveDesktopLauncher("Edi\xE7\xE3o", sample, file));   // replaced
    EXPECT_EQ(kalimo::testing::readFile(file), desktopLauncherText("Edi\xE7\xE3o", sample));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(filesIn(dir.path).size(), 1u);

    const std::string validate = platform::onSearchPath("desktop-file-validate");
    if (validate.empty()) KALIMO_SKIP_OR_FAIL_ON_CI("desktop-file-validate not installed");
    TempDir reports;
    const std::string report = reports.path + "/validate.txt";
    for (const auto& q : quoting) {
        ASSERT_TRUE(saveDesktopLauncher("Jogo", {q.path, "/tmp", 0x0641, true}, file));
        EXPECT_EQ(kalimo::testing::runProgram(validate, {file}, {}, report, report), 0)
            << q.path << "\n" << kalimo::testing::readFile(report);
    }
}
