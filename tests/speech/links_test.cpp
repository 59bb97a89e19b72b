// Opening a word: what is asked of the shell for each kind of word and setting, and
// what the shell-execute layer makes of a request on this host.
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/shell_execute.h"
#include "speech/links.h"
#include "speech/input.h"
#include "spoken_fixture.h"
#include "support/world.h"

using namespace kalimo::testing;
namespace fs = std::filesystem;
using Command = std::vector<std::string>;

namespace {

class Links : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        windows = makeTempDir();
        work = makeTempDir();
        setenv("KALIMO_WINDIR", windows.c_str(), 1);
        start = platform::currentDirectory();
        ASSERT_TRUE(platform::setCurrentDirectory(platform::corePath(work)));
        platform::clearLaunches();
    }
    void TearDown() override {
        platform::setCurrentDirectory(start);
        fs::remove_all(windows);
        fs::remove_all(work);
        isolateSettings();
    }
    void settings(const std::string& kalimoSection) {
        std::ofstream(windows + "/KALIMO.INI") << "[KALIMO]\n" << kalimoSection;
    }
    platform::Launch opened(const std::string& word) {
        platform::clearLaunches();
        speech::openLink(word);
        EXPECT_EQ(platform::launches().size(), 1u) << word;
        return platform::launches().empty() ? platform::Launch{} : platform::launches().back();
    }
    std::string executable(const std::string& path) {
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string windows, work, start;
};

}  // namespace

TEST_F(Links, WhatIsOpenedForEachWord) {
    settings("PGMKALIMO=/opt/kalimo\nPROG.HTM=navegador\nPROG.TXT=@\\bin\\editor\nPROG.X.C=visor\n");
    struct Case {
        std::string word, file, parameters;
    } cases[] = {
        {"www.site.com.br", "navegador", "www.site.com.br"},
        {"http://a.b/c?d=1", "navegador", "http://a.b/c?d=1"},
        {"https://a.b", "navegador", "https://a.b"},
        // Only the lower-case forms are addresses; this one has the extension "X.C".
        {"WWW.X.COM", "visor", "./WWW.X.COM"},
        // A program runs from the current directory unless it names its own.
        {"prog.exe", platform::corePath(work) + "/prog.exe", ""},
        {"SETUP.COM", platform::corePath(work) + "/SETUP.COM", ""},
        {"/usr/local/bin/prog.exe", "/usr/local/bin/prog.exe", ""},
        // Other files: the program set for the extension (with '@' expanded), the
        // extension taken after the first full stop. A relative name goes as "./NAME",
        // so that no word is read as an option; a full path as it is.
        {"nota.txt", "/opt/kalimo/bin/editor", "./nota.txt"},
        {"nota.TXT.bak", "/opt/kalimo/bin/editor", "./nota.TXT.bak"},
        {"+x.txt", "/opt/kalimo/bin/editor", "./+x.txt"},
        {"-r.txt", "/opt/kalimo/bin/editor", "./-r.txt"},
        {"/home/u/nota.txt", "/opt/kalimo/bin/editor", "/home/u/nota.txt"},
        // Nothing set: the desktop opens the file by its kind.
        {"foto.jpg", "foto.jpg", ""},
        {"LEIAME", "LEIAME", ""},
    };
    for (const Case& c : cases) {
        platform::Launch l = opened(c.word);
        EXPECT_EQ(l.file, c.file) << c.word;
        EXPECT_EQ(l.parameters, c.parameters) << c.word;
        EXPECT_EQ(l.verb, "open") << c.word;
        EXPECT_EQ(l.directory, platform::corePath(work)) << c.word;
        EXPECT_EQ(l.show, platform::SW_SHOWNORMAL) << c.word;
    }
}

TEST_F(Links, AnAddressWithoutABrowserGoesToTheDesktop) {
    settings("");
    platform::Launch l = opened("www.site.com.br/x");
    EXPECT_EQ(l.file, "www.site.com.br/x");
    EXPECT_EQ(l.parameters, "");
    EXPECT_EQ(l.command, (Command{"xdg-open", "http://www.site.com.br/x"}));
}

TEST_F(Links, TheWordIsCutTo255Characters) {
    settings("");
    std::string word = "a" + std::string(300, 'b') + ".txt";
    EXPECT_EQ(opened(word).file, word.substr(0, 255));
}

TEST_F(Links, WhatTheHostRunsForARequest) {
    std::string program = executable(work + "/ferramenta");
    std::ofstream(work + "/carta.txt") << "x";
    fs::create_directories(work + "/pasta");
    struct Case {
        std::string file, parameters;
        Command command;   // empty: refused
    } cases[] = {
        {"ferramenta", "carta.txt", {program, "carta.txt"}},
        {platform::corePath(program), "um texto; com $(coisas)", {program, "um texto; com $(coisas)"}},   // one argument, as it is
        {"carta.txt", "", {"xdg-open", work + "/carta.txt"}},
        {"pasta", "", {"xdg-open", work + "/pasta"}},
        {"http://x.org/a b", "", {"xdg-open", "http://x.org/a b"}},
        {"carta.txt", "outro", {}},       // a document takes no parameter
        {"nao-existe.exe", "", {}},
        {"", "www.x.org", {}},            // no browser set
        {"http://x.org", "y", {}},
    };
    for (const Case& c : cases) {
        platform::clearLaunches();
        bool started = platform::shellExecute(0, "open", c.file, c.parameters, platform::corePath(work), platform::SW_SHOWNORMAL);
        ASSERT_EQ(platform::launches().size(), 1u) << c.file;
        Command command = platform::launches()[0].command;
        EXPECT_EQ(command, c.command) << c.file << " " << c.parameters;
        EXPECT_EQ(started, !c.command.empty()) << c.file;
        EXPECT_EQ(platform::launches()[0].workingDirectory, work) << c.file;
    }

    // A bare program name not in the working directory is looked for on the PATH.
    platform::clearLaunches();
    platform::shellExecute(0, "open", "sh", "", platform::corePath(work), platform::SW_SHOWNORMAL);
    Command command = platform::launches().at(0).command;
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(fs::path(command[0]).filename(), "sh");
    EXPECT_TRUE(fs::path(command[0]).is_absolute());
}

TEST_F(Links, AProgramGetsTheWordAsOneArgumentAndNoShellReadsIt) {
    // Outside the headless record: a real start of a small program that writes what it got.
    std::string out = work + "/got";
    std::ofstream(work + "/mostra") << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\npwd >> \"$0.out\"\n";
    ::chmod((work + "/mostra").c_str(), 0755);
    const std::string word = "a b; touch pwned $(touch pwned2) `touch pwned3` \"'";
    int exitCode = -1;
    ASSERT_TRUE(platform::startProgram({work + "/mostra", word}, work + "/", &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(readFile(work + "/mostra.out"), "1|" + word + work + "\n");
    for (const char* name : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(work + "/" + name)) << name;

    EXPECT_FALSE(platform::startProgram({work + "/nao-existe"}, work, &exitCode));
    EXPECT_FALSE(platform::startProgram({}, work, &exitCode));
}

namespace {
class LinksFromAField : public SpokenTest {};
}  // namespace

TEST_F(LinksFromAField, AWordTypedInAFieldReachesTheProgramAsAFile) {
    // "+x.txt" handed over as it is would be a command to many editors and pagers.
    const std::string editor = dir + "/editor";
    std::ofstream(editor) << "#!/bin/sh\n";
    ::chmod(editor.c_str(), 0755);
    std::ofstream(dir + "/KALIMO.INI", std::ios::app) << "[KALIMO]\nPROG.TXT=" << platform::corePath(editor) << "\n";
    script("type veja +x.txt\nkey Left\nkey F12\nkey Enter\n");
    std::string text;
    speech::editLineAt(text, 1, 1, 255);
    ASSERT_EQ(platform::launches().size(), 1u);
    EXPECT_EQ(platform::launches()[0].command, (Command{editor, "./+x.txt"}));
}
