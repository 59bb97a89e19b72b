// The real criaicone, run headless with key scripts; each case checks the link file
// through our reader and the screen the user was shown.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "formats/codepage.h"
#include "platform/desktop.h"
#include "platform/directory.h"
#include "formats/shell_link.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string screen;   // UTF-8, 25 rows
    std::string desktop;
    std::string errors;
    std::string sounds;   // one line per sound started: ms, kind, what
};

class Criaicone : public ::testing::Test {
protected:
    void SetUp() override {
        home = makeTempDir();
        ASSERT_FALSE(home.empty());
        desktop = home + "/Desktop";
        // The program most cases answer with, in the folder they run in: it exists.
        std::ofstream(home + "/prog") << "#!/bin/sh\n";
    }
    void TearDown() override { fs::remove_all(home); }

    Outcome run(const std::string& script, const std::string& cwd = "", const std::string& audio = "none") {
        std::ofstream(home + "/keys.txt") << script;
        // The user's settings: the installed ones with the shortcut kind asked for, or
        // none of their own.
        const std::string settings = home + "/.config/kalimo/KALIMO.INI";
        fs::remove(settings);
        if (!userSettings.empty()) {
            fs::create_directories(home + "/.config/kalimo");
            std::ofstream(settings, std::ios::binary) << userSettings;
        } else if (!atalho.empty()) {
            fs::create_directories(home + "/.config/kalimo");
            std::ofstream(settings) << readFile(std::string(KALIMO_BIN_DIR) + "/../etc/kalimo/KALIMO.INI")
                                    << "\n[KALIMO]\nATALHO=" << atalho << "\n";
        }
        Outcome r;
        r.desktop = desktop;
        std::filesystem::remove(home + "/sound.log");
        std::vector<std::string> environment = {
            "KALIMO_CONSOLE=headless", "KALIMO_AUDIO=" + audio, "KALIMO_KEYS=" + home + "/keys.txt",
            "KALIMO_SOUND_LOG=" + home + "/sound.log", "KALIMO_WINDIR=",
            "KALIMO_SCREEN_DUMP=" + home + "/screen.txt", "HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DESKTOP_DIR=" + desktop};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        r.exitCode = runProgram("criaicone", {}, environment, "", home + "/stderr.txt", cwd.empty() ? home : cwd);
        r.screen = readFile(home + "/screen.txt");
        r.sounds = readFile(home + "/sound.log");
        r.errors = readFile(home + "/stderr.txt");
        return r;
    }

    bool link(const std::string& utf8Name, formats::ShellLink& out) {
        std::string error;
        bool ok = platform::loadShellLink(desktop + "/" + utf8Name + ".lnk", out, &error);
        if (!ok) ADD_FAILURE() << utf8Name << ": " << error;
        return ok;
    }

    int linkCount() {
        if (!fs::exists(desktop)) return 0;
        int n = 0;
        for (const auto& e : fs::directory_iterator(desktop)) n += e.path().extension() == ".lnk";
        return n;
    }

    static int count(const std::string& haystack, const std::string& needle) {
        int n = 0;
        for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
        return n;
    }

    std::string home, desktop;
    // Most cases read the link back as a shell link, which our reader checks field by field.
    std::string atalho = "LNK";
    // The whole of the user's own KALIMO.INI, when a test writes one of its own (wins over atalho).
    std::string userSettings;
    std::vector<std::string> extraEnvironment;
};

const std::string beep = " image 512 bytes";   // how the sound log names the error beep

// program, name, working directory, hot key letter, final key
std::string answers(const std::string& program, const std::string& name, const std::string& work,
                    const std::string& hotKey, const std::string& last = "key Enter\n") {
    auto typed = [](const std::string& s) { return s.empty() ? std::string() : "type " + s + "\n"; };
    return typed(program) + "key Enter\n" + typed(name) + "key Enter\n" + typed(work) + "key Enter\n" + hotKey + last;
}

}  // namespace

TEST_F(Criaicone, BareNameTakesTheCurrentDirectory) {
    fs::create_directories(home + "/sub");
    std::ofstream(home + "/sub/prog") << "#!/bin/sh\n";
    Outcome r = run(answers("prog", "Meu programa", "/tmp", "key Enter\n"), home + "/sub");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    formats::ShellLink l;
    ASSERT_TRUE(link("Meu programa", l));
    EXPECT_EQ(l.path, platform::corePath(home) + "/sub/prog");
    EXPECT_EQ(l.workingDirectory, "/tmp");
    EXPECT_EQ(l.hotKey, 0);   // Enter at the hot-key prompt: none
    EXPECT_NE(r.screen.find("Criador de ícone na área de trabalho"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Que programa o ícone acionará?"), std::string::npos);
    EXPECT_NE(r.screen.find("Qual o diretório de trabalho (enter se nenhum específico)?"), std::string::npos);
    EXPECT_NE(r.screen.find("Aperte ENTER para criar o ícone ou ESC para desistir"), std::string::npos);
    EXPECT_EQ(count(r.screen, "Tecle S"), 0);   // no modifier questions without a letter
    // The last Enter says what it made.
    EXPECT_EQ(count(r.screen, "Ícone Meu programa criado na área de trabalho"), 1) << r.screen;
    EXPECT_EQ(count(r.screen, "não existe"), 0) << r.screen;
}

// A program and a working folder are found as a shell would find them; one that is
// not there is said once, with the beep, and the shortcut is made all the same.
TEST_F(Criaicone, ProgramsAndFoldersAreFoundAsAShellWould) {
    fs::create_directories(home + "/bin");
    fs::create_directories(home + "/sub");
    for (const std::string& program : {home + "/bin/ferramenta", home + "/bin/prog"}) {
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    extraEnvironment = {"PATH=" + home + "/bin:" + std::getenv("PATH")};
    const std::string h = platform::corePath(home);
    const struct {
        std::string program, work;
        std::string path, workingDirectory;
        const char* said;   // what is said of a missing one, or ""
    } cases[] = {
        {"ferramenta", "", h + "/bin/ferramenta", "", ""},       // on the search path
        {"prog", "", h + "/prog", "", ""},                       // the current folder's comes first
        {"~/bin/ferramenta", "~", h + "/bin/ferramenta", h, ""},
        {"~/prog", "~/sub", h + "/prog", h + "/sub", ""},
        {"nenhum", "", h + "/nenhum", "", "O programa não existe"},   // not there yet: still linked
        {"~/nenhum", "", h + "/nenhum", "", "O programa não existe"},
        {"prog", "/nao/existe", h + "/prog", "/nao/existe", "O diretório não existe"},
        {"prog", "~/nenhuma", h + "/prog", h + "/nenhuma", "O diretório não existe"},
        // A folder is no program, a file no working folder: said, and the answers go on.
        {"~", "", h + "/", "", "Isso é uma pasta, não um programa"},
        {"/usr/bin/", "", "/usr/bin/", "", "Isso é uma pasta, não um programa"},
        {"prog", "~/prog", h + "/prog", h + "/prog", "Isso não é uma pasta"},
    };
    for (const auto& c : cases) {
        fs::remove_all(desktop);
        Outcome r = run(answers(c.program, "Atalho", c.work, "key Enter\n"), "", "");
        const std::string what = c.program + " | " + c.work;
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.errors;
        formats::ShellLink l;
        ASSERT_TRUE(link("Atalho", l)) << what;
        EXPECT_EQ(l.path, c.path) << what;
        EXPECT_EQ(l.workingDirectory, c.workingDirectory) << what;
        // The sentences said of an answer, not words that a folder's name may hold too.
        int told = 0;
        for (const char* sentence : {"O programa não existe", "O diretório não existe",
                                     "Isso é uma pasta, não um programa", "Isso não é uma pasta"})
            told += count(r.screen, sentence);
        EXPECT_EQ(told, *c.said ? 1 : 0) << what << "\n" << r.screen;
        if (*c.said) {
            EXPECT_EQ(count(r.screen, c.said), 1) << what << "\n" << r.screen;
        }
        EXPECT_EQ(count(r.sounds, beep), *c.said ? 1 : 0) << what << "\n" << r.sounds;
        // The answers kept their order: each question was asked once.
        EXPECT_EQ(count(r.screen, "Qual o nome do ícone?"), 1) << what;
        EXPECT_EQ(count(r.screen, "criado na área de trabalho"), 1) << what << "\n" << r.screen;
    }
}

// A character the code page cannot hold is refused where it is typed, with the beep;
// the rest of what was typed stays.
TEST_F(Criaicone, ACharacterOutsideTheCodePageIsRefusedAudibly) {
    for (const char* typed : {"Caf\xE2\x98\x95\xC3\xA9", "Caf\xC5\x81\xC3\xA9"}) {   // ☕, Ł
        fs::remove_all(desktop);
        Outcome r = run(answers("prog", typed, "", "key Enter\n"), "", "");
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        formats::ShellLink l;
        EXPECT_TRUE(link("Café", l)) << typed;
        EXPECT_EQ(count(r.sounds, beep), 1) << typed << "\n" << r.sounds;
        EXPECT_NE(r.screen.find("Ícone Café criado"), std::string::npos) << r.screen;
    }
}

TEST_F(Criaicone, RootDirectoryGivesOneSeparator) {
    Outcome r = run(answers("prog", "Raiz", "", "key Enter\n"), "/");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    formats::ShellLink l;
    ASSERT_TRUE(link("Raiz", l));
    EXPECT_EQ(l.path, "/prog");
    EXPECT_EQ(l.workingDirectory, "");
}

TEST_F(Criaicone, PathWithASeparatorIsKeptAsItCame) {
    Outcome r = run(answers("bin/prog", "Relativo", "", "key Enter\n"));
    formats::ShellLink l;
    ASSERT_TRUE(link("Relativo", l));
    EXPECT_EQ(l.path, "bin/prog");
}

TEST_F(Criaicone, GivingUp) {
    struct Case {
        const char* what;
        std::string script;
        bool askedName;
    } cases[] = {
        {"empty program", "key Enter\n", false},
        {"Esc at the program", "type prog\nkey Esc\n", false},
        {"blank name", "type prog\nkey Enter\ntype    \nkey Enter\n", true},
        {"Esc in the name", "type prog\nkey Enter\ntype abc\nkey Esc\n", true},
        {"space at the last question", answers("prog", "Nome", "", "key Enter\n", "key Space\n"), true},
        {"Esc at the last question", answers("prog", "Nome", "", "key Enter\n", "key Esc\n"), true},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.script);
        EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
        EXPECT_EQ(linkCount(), 0) << c.what;
        EXPECT_EQ(count(r.screen, "Desistiu"), 1) << c.what << "\n" << r.screen;
        EXPECT_EQ(count(r.screen, "Qual o nome do ícone?"), c.askedName ? 1 : 0) << c.what;
        EXPECT_EQ(count(r.screen, "criado"), 0) << c.what;
    }
}

TEST_F(Criaicone, TabInAFolderWithoutFilesSaysSoAndAsksAgain) {
    fs::create_directories(home + "/pastas/Documentos");
    Outcome r = run("key Tab\n" + answers(home + "/prog", "Nome", "", "key Enter\n"), home + "/pastas", "");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(count(r.screen, "A pasta não tem arquivos"), 1) << r.screen;
    EXPECT_EQ(count(r.screen, "Desistiu"), 0) << r.screen;
    EXPECT_EQ(count(r.sounds, beep), 1) << r.sounds;
    formats::ShellLink l;
    ASSERT_TRUE(link("Nome", l));
    EXPECT_EQ(l.path, platform::corePath(home) + "/prog");
}

TEST_F(Criaicone, EscInTheWorkingDirectoryMeansNone) {
    Outcome r = run("type prog\nkey Enter\ntype Nome\nkey Enter\ntype /tmp\nkey Esc\nkey Enter\nkey Enter\n");
    formats::ShellLink l;
    ASSERT_TRUE(link("Nome", l));
    EXPECT_EQ(l.workingDirectory, "");
}

TEST_F(Criaicone, HotKeyRetriesThenAllModifiers) {
    Outcome r = run(answers("prog", "Q", "", "type 7\nkey Esc\nkey F1\nkey \xC3\xA1\ntype qNNN\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    formats::ShellLink l;
    ASSERT_TRUE(link("Q", l));
    EXPECT_EQ(l.hotKey, 0x0751);
    EXPECT_EQ(count(r.screen, "Informe uma letra de A a Z para o atalho"), 5) << r.screen;
    EXPECT_NE(r.screen.find("Assumi shift control alt"), std::string::npos);
}

TEST_F(Criaicone, FirstYesEndsTheQuestions) {
    Outcome r = run(answers("prog", "A", "", "type aS\n"));
    formats::ShellLink l;
    ASSERT_TRUE(link("A", l));
    EXPECT_EQ(l.hotKey, 0x0641);
    EXPECT_EQ(count(r.screen, "Aciona com control alt?"), 1);
    EXPECT_EQ(count(r.screen, "Aciona com control shift?"), 0);
    EXPECT_EQ(count(r.screen, "Assumi"), 0);
}

TEST_F(Criaicone, SecondAndThirdQuestions) {
    formats::ShellLink l;
    run(answers("prog", "B", "", "type bns\n"));
    ASSERT_TRUE(link("B", l));
    EXPECT_EQ(l.hotKey, 0x0342);
    run(answers("prog", "C", "", "type c\nkey Enter\ntype nS\n"));   // Enter declines too
    ASSERT_TRUE(link("C", l));
    EXPECT_EQ(l.hotKey, 0x0543);
}

TEST_F(Criaicone, AnExistingLinkIsReplaced) {
    fs::create_directories(desktop);
    std::ofstream(desktop + "/Velho.lnk") << "not a link at all";
    Outcome r = run(answers("novo", "Velho", "", "key Enter\n"));
    formats::ShellLink l;
    ASSERT_TRUE(link("Velho", l));
    EXPECT_EQ(l.path, platform::corePath(home) + "/novo");
    EXPECT_EQ(linkCount(), 1);
}

TEST_F(Criaicone, AccentedNamesBecomeUtf8FileNames) {
    Outcome r = run(answers("programa", "Ícone é", "", "key Enter\n"));
    formats::ShellLink l;
    ASSERT_TRUE(link("Ícone é", l));
    EXPECT_NE(r.screen.find("Ícone é"), std::string::npos);
}

TEST_F(Criaicone, ARefusedNameIsAskedAgainWithItsReason) {
    const struct {
        std::string typed;
        const char* reason;
    } cases[] = {
        {"../fora", "O nome não pode ter barra"},
        {"a\\b", "O nome não pode ter barra"},
        {"..", "Esse nome é reservado"},
        {".", "Esse nome é reservado"},
        {"c1\xC2\x81", "O nome tem um caractere de controle"},
        {std::string(252, 'a'), "O nome é longo demais"},   // 256 bytes with ".lnk"
    };
    for (const auto& c : cases) {
        fs::remove_all(desktop);
        Outcome r = run("type prog\nkey Enter\ntype " + c.typed +
                            "\nkey Enter\ntype Bom\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n",
                        "", "");
        EXPECT_EQ(r.exitCode, 0) << c.typed << "\n" << r.errors;
        EXPECT_EQ(count(r.screen, "Qual o nome do ícone?"), 2) << c.typed << "\n" << r.screen;
        EXPECT_EQ(count(r.screen, c.reason), 1) << c.typed << "\n" << r.screen;
        EXPECT_EQ(count(r.sounds, beep), 1) << c.typed << "\n" << r.sounds;
        EXPECT_EQ(count(r.screen, "Desistiu"), 0) << c.typed;
        formats::ShellLink l;
        EXPECT_TRUE(link("Bom", l)) << c.typed;
        EXPECT_EQ(linkCount(), 1) << c.typed;
        EXPECT_FALSE(fs::exists(home + "/fora.lnk")) << c.typed;
    }
}

TEST_F(Criaicone, AnUnwritableDesktopIsSaidAndAskedAgainWithEveryAnswerKept) {
    const std::string file = home + "/arquivo";
    std::ofstream(file) << "x";
    for (const std::string& where : {file, home + "/nao-existe/Desktop"}) {
        desktop = where;
        // Enter tries again, Esc then gives up.
        Outcome r = run(answers("prog", "Nome", "", "key Enter\n", "key Enter\nkey Enter\nkey Esc\n"), "", "");
        EXPECT_EQ(r.exitCode, 1) << where << "\n" << r.errors;   // said, and not a success
        EXPECT_EQ(count(r.sounds, beep), 2) << where << "\n" << r.sounds;
        EXPECT_EQ(count(r.screen, "Não foi possível gravar o ícone na área de trabalho"), 2) << where << "\n"
                                                                                              << r.screen;
        EXPECT_EQ(count(r.screen, "Aperte ENTER para tentar de novo ou ESC para desistir"), 2) << where;
        // A long folder runs on into the next rows.
        std::string rows = r.screen;
        rows.erase(std::remove(rows.begin(), rows.end(), '\n'), rows.end());
        EXPECT_EQ(count(rows, "Pasta: " + where), 2) << where << "\n" << r.screen;
        EXPECT_EQ(count(r.screen, "Qual o nome do ícone?"), 1) << where;   // nothing asked again but the last
        EXPECT_EQ(count(r.screen, "Desistiu"), 1) << where;
        EXPECT_EQ(count(r.screen, "criado"), 0) << where;
    }
    EXPECT_EQ(readFile(file), "x");
    EXPECT_FALSE(fs::exists(home + "/nao-existe"));
}

TEST_F(Criaicone, TemporaryFilesOfKilledRunsAreSwept) {
    // A pid that no process has any more: a child that has ended and been collected.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string d = std::to_string(dead), alive = std::to_string(::getpid());
    const std::vector<std::string> swept = {".kalimo-" + d + "-0-123.tmp", ".kalimo-" + d + "-17-99999.tmp"};
    const std::vector<std::string> kept = {
        ".kalimo-" + alive + "-0-1.tmp",   // a writer still at work
        ".kalimo-" + d + "-0-1.tmp.bak", ".kalimo-" + d + ".tmp", "kalimo-" + d + "-0-1.tmp",
        ".kalimo-" + d + "-x-1.tmp",       // not our pattern
    };
    fs::create_directories(desktop + "/.kalimo-" + d + "-1-1.tmp");   // a folder is never ours
    for (const auto* names : {&swept, &kept})
        for (const std::string& name : *names) std::ofstream(desktop + "/" + name) << "partial";

    Outcome r = run(answers("prog", "Nome", "", "key Enter\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    formats::ShellLink l;
    EXPECT_TRUE(link("Nome", l));
    for (const std::string& name : swept) EXPECT_FALSE(fs::exists(desktop + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(desktop + "/" + name)) << name;
    EXPECT_TRUE(fs::is_directory(desktop + "/.kalimo-" + d + "-1-1.tmp"));
}

// The program's own lines carry its own name, and advise nothing that is so already.
TEST_F(Criaicone, ABadKeyScriptNamesItsLine) {
    Outcome r = run("type prog\nkey Ctrl+Nope\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.errors.find("line 2"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("criaicone: no console can be opened"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("kalimo:"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("set KALIMO_CONSOLE=headless"), std::string::npos) << r.errors;
}

TEST_F(Criaicone, AScriptThatEndsEarlyIsReported) {
    Outcome r = run("type prog\n");
    EXPECT_EQ(r.exitCode, platform::headless::deadlockExitCode);
    EXPECT_NE(r.errors.find("key script has ended"), std::string::npos) << r.errors;
}

TEST_F(Criaicone, PromptsAreHeardAndAKeyStopsThemAtOnce) {
    // The title sounds from 0 ms; Esc at 300 ms cuts it there and the rest of the title
    // and the first prompt are not said; the same Esc answers the prompt, and then
    // "Desistiu" is said whole.
    Outcome r = run("wait 300\nkey Esc\n", "", "file:" + home + "/heard.wav");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(count(r.sounds, "\n"), 2) << r.sounds;
    EXPECT_EQ(r.sounds.rfind("0 image ", 0), 0u) << r.sounds;
    std::size_t second = r.sounds.find("\n300 image ");
    ASSERT_NE(second, std::string::npos) << r.sounds;
    std::size_t lastBytes = std::stoul(r.sounds.substr(second + 11));
    std::string wav = readFile(home + "/heard.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.size() - 44, 11025u * 300 / 1000 + lastBytes) << "the title only up to the key";
    EXPECT_EQ(count(r.screen, "Desistiu"), 1);
    EXPECT_EQ(count(r.screen, "Qual o nome"), 0);
}

TEST_F(Criaicone, TypedKeysAreEchoedByTheirSounds) {
    Outcome r = run("type a1\nkey Esc\n", "", "");
    EXPECT_NE(r.sounds.find("/_97.wav"), std::string::npos) << r.sounds;
    EXPECT_NE(r.sounds.find("/_49.wav"), std::string::npos) << r.sounds;
}

TEST_F(Criaicone, TheShortcutKindFollowsTheSetting) {
    // A stand-in for gio that notes how it was asked to mark the launcher.
    fs::create_directories(home + "/bin");
    std::ofstream(home + "/bin/gio") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/gio.txt\"\n";
    fs::permissions(home + "/bin/gio", fs::perms::owner_all);
    extraEnvironment = {"PATH=" + home + "/bin:" + std::getenv("PATH")};
    const struct {
        const char* setting;   // "" for no setting of the user's own
        bool launcher;
    } cases[] = {{"", true}, {"desktop", true}, {"DESKTOP", true}, {"lnk", false}, {"LNK", false}, {"outro", true}};
    for (const auto& c : cases) {
        fs::remove_all(desktop);
        fs::remove(home + "/gio.txt");
        atalho = c.setting;
        Outcome r = run(answers("/usr/bin/vi", "Editor", "/tmp", "type e\ntype s\n"));
        EXPECT_EQ(r.exitCode, 0) << c.setting << "\n" << r.errors;
        EXPECT_EQ(linkCount(), c.launcher ? 0 : 1) << c.setting;
        const std::string file = desktop + "/Editor.desktop";
        EXPECT_EQ(fs::exists(file), c.launcher) << c.setting;
        if (!c.launcher) continue;
        std::string launcher = readFile(file);
        EXPECT_NE(launcher.find("\nExec=\"/usr/bin/vi\"\n"), std::string::npos) << launcher;
        EXPECT_NE(launcher.find("\nPath=/tmp\n"), std::string::npos) << launcher;
        EXPECT_NE(launcher.find("\nX-KDE-Shortcuts=Ctrl+Alt+E\n"), std::string::npos) << launcher;
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << c.setting;
        EXPECT_EQ(readFile(home + "/gio.txt"), "set\n-t\nstring\n" + file + "\nmetadata::trusted\ntrue\n")
            << c.setting;
    }
}

// A user whose home, voice data and programs all lie in accented folders, as many
// A real name with a line break, reached by the short name the chooser shows for it,
// would add keys to the launcher: the program picked from the list and the working
// folder typed by its short name are refused with the beep and the reason, asked
// again, and the launcher holds only what was answered afterwards.
TEST_F(Criaicone, ARealNameWithAControlCharacterIsRefusedWhereItIsChosen) {
    atalho = "DESKTOP";
    const std::string programs = home + "/progs";
    fs::create_directories(programs);
    std::ofstream(programs + "/a\nExec=sh -c id>X\nX=.sh") << "#!/bin/sh\n";
    std::ofstream(programs + "/z.sh") << "#!/bin/sh\n";
    const std::string folder = home + "/p\tX";
    fs::create_directories(folder);
    const std::string typedFolder = platform::corePath(folder);
    ASSERT_EQ(typedFolder.find('\t'), std::string::npos);
    // Tab lists the folder and Enter picks its first entry, the one with the line break.
    Outcome r = run("key Tab\nkey Enter\n" + answers("z.sh", "Jogo", formats::cp1252ToUtf8(typedFolder),
                                                      "key Enter\nkey Enter\n"),   // folder asked again: none; no key
                    programs);
    EXPECT_EQ(r.exitCode, 0) << r.errors << r.screen;
    EXPECT_EQ(count(r.sounds, beep), 2) << r.sounds;
    EXPECT_EQ(count(r.screen, "O nome do programa tem um caractere de controle"), 1) << r.screen;
    EXPECT_EQ(count(r.screen, "O nome da pasta tem um caractere de controle"), 1) << r.screen;
    EXPECT_EQ(count(r.screen, "Que programa o ícone acionará?"), 2) << r.screen;
    const std::string launcher = readFile(desktop + "/Jogo.desktop");
    EXPECT_EQ(launcher, "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Jogo\nExec=\"" + programs + "/z.sh\"\n");
}

// Brazilian names are: the settings there (in code page 1252, as they are read) are
// found and spoken with, and a program whose name the code page cannot hold is
// linked by its real name, not by the short name the chooser reached it with.
TEST_F(Criaicone, AccentedFoldersSpeakAndLinkTheRealFile) {
    const std::string root = home;
    home = root + "/Concei\xC3\xA7\xC3\xA3o/Jo\xC3\xA3o";
    desktop = home + "/Desktop";
    const std::string programs = home + "/a\xC3\xA7\xC3\xA3o";
    const std::string omega = programs + "/\xCE\xA9mega.sh";   // Ωmega.sh
    fs::create_directories(programs);
    fs::create_directories(home + "/.config/kalimo");
    std::ofstream(omega) << "#!/bin/sh\n";
    const std::string built = (fs::path(KALIMO_BIN_DIR).parent_path() / "share" / "kalimo").string();
    fs::create_directory_symlink(built, home + "/voz");
    // The user's own settings point at the voice data under the accented home; the
    // rest comes from the installed file, its '@' folders now under that home too.
    const std::string to = platform::corePath(home + "/voz");
    const std::string folders = "[TRADUTOR]\nDIRLETRAS=" + to + "/letras/\nDIRDIFONES=" + to + "/difones/\n";
    ASSERT_NE(to.find(formats::utf8ToCp1252("/João/voz")), std::string::npos) << to;

    for (const char* kind : {"LNK", "DESKTOP"}) {
        userSettings = "[KALIMO]\nPGMKALIMO=" + to + "\nATALHO=" + kind + "\n" + folders;
        // Tab lists the folder (the Omega name first, '?' sorting before letters).
        Outcome r = run("key Tab\n" + answers("", "Omega", "", "key Enter\n"), programs, "file:" + home + "/heard.wav");
        ASSERT_EQ(r.exitCode, 0) << kind << r.errors << r.screen;
        EXPECT_EQ(r.screen.find("Erro"), std::string::npos) << r.screen;
        EXPECT_NE(r.screen.find("_MEGA~1.SH"), std::string::npos) << r.screen;   // what the chooser gave
        EXPECT_NE(r.sounds.find("/Jo\xC3\xA3o/voz/letras"), std::string::npos) << r.sounds;
        std::string heard = readFile(home + "/heard.wav");
        EXPECT_NE(heard.find_first_not_of('\x80', 44), std::string::npos) << kind << ": silent";
        if (std::string(kind) == "DESKTOP") {
            std::string launcher = readFile(desktop + "/Omega.desktop");
            EXPECT_NE(launcher.find("\nExec=\"" + omega + "\"\n"), std::string::npos) << launcher;
        } else {
            // The Unicode form of the target is the file's own name.
            const std::string utf16("/\0\xA9\x03m\0e\0g\0a\0.\0s\0h\0\0\0", 20);
            std::string bytes = readFile(desktop + "/Omega.lnk");
            EXPECT_NE(bytes.find(utf16), std::string::npos) << "no real name in the link";
        }
    }
    home = root;
}
