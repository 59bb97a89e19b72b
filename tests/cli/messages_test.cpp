// The programs' printed messages in the user's language: Portuguese under a pt_BR
// locale, English otherwise, as UTF-8; and every message the code marks has its
// Portuguese translation (a separate test compares the catalog with the sources).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/speech_service.h"
#endif
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

// Each test gets a fresh folder that holds everything a run leaves behind. run() directs both
// output streams into files there, and out() and err() read those files back, so they speak for
// the latest run only.
class Messages : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { fs::remove_all(dir); }

    // POSIX ranks LC_ALL above LC_MESSAGES above LANG and counts an empty value as unset, so with
    // the default lcAll it is lang that decides. The screen dump path points into dir so that a
    // test can tell from the file whether a console was opened.
    int run(const std::string& program, const std::vector<std::string>& arguments, const std::string& lang,
            const std::string& lcAll = "") {
        return runProgram(program, arguments,
                          {"LANG=" + lang, "LC_ALL=" + lcAll, "LC_MESSAGES=", "KALIMO_SCREEN_DUMP=" + dir + "/screen.txt"},
                          dir + "/out.txt", dir + "/err.txt");
    }
    std::string out() const { return lines(readFile(dir + "/out.txt")); }
    std::string err() const { return lines(readFile(dir + "/err.txt")); }
    // Windows' standard streams end lines with "\r\n".
    static std::string lines(std::string text) {
        // Only the '\r' of a pair is erased: in "a\r\nb" the pair is found at 1 and "a\nb"
        // remains. A '\r' without a '\n' after it stays.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }

    std::string dir;
};

}  // namespace

TEST_F(Messages, UsageAndErrorsComeInTheLanguageOfTheLocale) {
    struct Case {
        std::vector<std::string> arguments;
        // An lcAll of "C" beside a pt_BR lang must give English, since LC_ALL outranks LANG.
        std::string lang, lcAll;
        int code;
        std::string expected;   // on standard error, or on standard output for code 0
    } cases[] = {
        {{"numbers", "x"}, "pt_BR.UTF-8", "", 2,
         "kalimo numbers: 'x' não é um número inteiro de 0 a 4294967295\nuso: kalimo numbers N\n"},
        {{"numbers", "x"}, "C", "", 2, "kalimo numbers: 'x' is not a whole number from 0 to 4294967295\nusage: kalimo numbers N\n"},
        {{"numbers", "x"}, "pt_BR.UTF-8", "C", 2, "is not a whole number"},
        {{"play"}, "pt_BR.UTF-8", "", 2, "kalimo play: qual arquivo?\nuso: kalimo play ARQUIVO.wav [-w SAÍDA.wav]\n"},
        {{"play", "--help"}, "pt_BR.UTF-8", "", 0, "uso: kalimo play ARQUIVO.wav [-w SAÍDA.wav]\n    toca ARQUIVO.wav"},
        {{"play", "--help"}, "C", "", 0, "usage: kalimo play FILE.wav [-w OUT.wav]\n    plays FILE.wav"},
        {{"nocommand"}, "pt_BR.UTF-8", "", 2, "kalimo: não há o comando 'nocommand'\n\nuso: kalimo COMANDO"},
        {{"--help"}, "pt_BR.UTF-8", "", 0, "comandos:\n"},
        {{"--help"}, "C", "", 0, "commands:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " under " + c.lang + " " + c.lcAll);
        EXPECT_EQ(run("kalimo", c.arguments, c.lang, c.lcAll), c.code) << err();
        // A substring is enough, because several expected texts are just the start of a longer
        // help or usage text.
        EXPECT_NE((c.code == 0 ? out() : err()).find(c.expected), std::string::npos) << out() << err();
    }
}

TEST_F(Messages, CriaiconeHelpExplainsTheDialogueAndStartsNothing) {
    struct Case {
        std::string lang;
        // Each part is searched for on its own, so their order in the help is not checked.
        std::vector<std::string> expected;
    } cases[] = {
        {"pt_BR.UTF-8",
         {"uso: criaicone", "1. \"Que programa o ícone acionará?\"", "Tab", "Esc", "Ctrl sozinho", "Ctrl+Espaço",
          "KALIMO.INI", "kalimo config --check"}},
        {"C", {"usage: criaicone", "1. \"Que programa o ícone acionará?\"", "Tab", "Esc", "Ctrl alone", "Ctrl+Space",
               "KALIMO.INI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // Headless, a started dialogue would wait for keys that never come and fail.
        EXPECT_EQ(run("criaicone", {"--help"}, c.lang), 0) << err();
        for (const std::string& part : c.expected) EXPECT_NE(out().find(part), std::string::npos) << part << "\n" << out();
        const std::string shown = out();
        // The searches nest from the inside out: "Ctrl+Break", then the blank line after it, then
        // the first KALIMO.INI beyond that, which passes over earlier mentions of the name. If one
        // of them is missing, npos carries through the remaining searches and the assertion below
        // stops the test.
        const std::size_t list = shown.find("KALIMO.INI", shown.find("\n\n", shown.find("Ctrl+Break")));
        const std::size_t first = shown.find("\n  ", list);
        // This has to be fatal: npos + 3 wraps round to 2, and the folder would be cut from the
        // start of the help.
        ASSERT_NE(first, std::string::npos) << shown;
        // Skips the line break and the two spaces of indent, then runs to the end of that line.
        // With first at 100 and the next line break at 120, it takes 17 characters from 103.
        const std::string folder = shown.substr(first + 3, shown.find('\n', first + 1) - first - 3);
        EXPECT_TRUE(fs::is_directory(folder)) << "the settings folder in force is named: " << folder;
        EXPECT_EQ(err(), "");
        // Both languages share dir, so a dump left by the first would fail the second as well.
        EXPECT_FALSE(fs::exists(dir + "/screen.txt")) << "no console was opened";
    }
}

#ifndef _WIN32
// The desktop speech service stands for a server that cannot be opened: its reason
// is the POSIX host's own.
// What the layers below the commands print (a setting's problem, a server that cannot be
// opened, missing voice data, an engine that cannot start) follows the locale as well.
TEST_F(Messages, ReasonsFromBelowTheCommandsComeInTheLanguageOfTheLocale) {
    // The installed file is only read; the edited copies go to the windows folder, which
    // KALIMO_WINDIR names to the program.
    const std::string windows = dir + "/windows", installed = std::string(KALIMO_BIN_DIR) + "/../etc/kalimo/KALIMO.INI";
    fs::create_directories(windows);
    const std::string wav = dir + "/said.wav";
    struct Case {
        std::vector<std::string> arguments;
        // An empty line leaves the settings as installed. The line breaks around VELOCIDADE=3 make
        // it match a whole line. The DIRDIFONES replacement ends in ';' so that whatever followed
        // the old "=" stays a comment on a line of its own.
        std::string line, replacement;   // in the installed settings
        std::string lang;
        // Code 0 marks the cases where the program reports the problem and carries on, with speed
        // 3 or the built-in voice. The message is expected on standard error even then.
        int code;
        std::string expected;
    } cases[] = {
        {{"speak", "abc", "-w", wav}, "\nVELOCIDADE=3\n", "\nVELOCIDADE=abc\n", "pt_BR.UTF-8", 0,
         "KALIMO.INI: [TRADUTOR] VELOCIDADE=abc: não é um número inteiro; vale 3\n"},
        {{"speak", "abc", "-w", wav}, "\nVELOCIDADE=3\n", "\nVELOCIDADE=abc\n", "C", 0,
         "KALIMO.INI: [TRADUTOR] VELOCIDADE=abc: not a whole number; 3 is taken\n"},
        {{"speak", "abc", "-w", wav, "--server", "5"}, "", "", "pt_BR.UTF-8", 0,
         "kalimo: o servidor de fala do tipo 5 não pode ser aberto; falando com a voz interna (nenhum serviço de fala "
         "da área de trabalho responde"},
        {{"speak", "abc", "-w", wav, "--server", "5"}, "", "", "C", 0,
         "kalimo: the speech server of kind 5 cannot be opened; speaking with the built-in voice (no desktop speech "
         "service answers"},
        {{"speak", "abc", "-w", wav}, ";DIRDIFONES=", "DIRDIFONES=/nonexistent/difones\n;", "pt_BR.UTF-8", 1,
         "kalimo speak: faltam dados de voz: a pasta de difones /nonexistent/difones/ não existe (DIRDIFONES de "
         "[TRADUTOR]); configurações de " + windows + "/KALIMO.INI\n"},
        {{"speak", "abc", "-w", wav}, ";DIRDIFONES=", "DIRDIFONES=/nonexistent/difones\n;", "C", 1,
         "kalimo speak: voice data missing: the diphone folder /nonexistent/difones/ does not exist (DIRDIFONES of "
         "[TRADUTOR]); settings from " + windows + "/KALIMO.INI\n"},
        {{"voices", "3"}, "", "", "pt_BR.UTF-8", 1, "(a biblioteca do sintetizador /nowhere/libmbrola.so não pode ser carregada"},
        {{"voices", "3"}, "", "", "C", 1, "(the synthesizer library /nowhere/libmbrola.so cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.replacement + " under " + c.lang);
        // Read anew for each case, so that one case's edit does not reach the next.
        std::string ini = readFile(installed);
        if (!c.line.empty()) {
            const std::size_t at = ini.find(c.line);
            // Without this stop, replace() would throw out_of_range on npos if the installed
            // settings no longer held the line.
            ASSERT_NE(at, std::string::npos) << c.line;
            ini.replace(at, c.line.size(), c.replacement);
        }
        // The temporary stream closes at the end of this statement, so the settings are fully
        // written before the program starts.
        std::ofstream(windows + "/KALIMO.INI", std::ios::binary) << ini;
        // run() sets too little here. The home and XDG folders lie inside dir to keep the user's
        // own settings out, while the speech address and the library path are ones that must fail,
        // the latter being quoted in the expected text.
        const int code = runProgram("kalimo", c.arguments,
                                    {"LANG=" + c.lang, "LC_ALL=", "LC_MESSAGES=", "KALIMO_CONSOLE=", "DISPLAY=",
                                     "KALIMO_AUDIO=none", "KALIMO_WINDIR=" + windows, "HOME=" + dir,
                                     "XDG_CONFIG_HOME=" + dir + "/.config", "XDG_CONFIG_DIRS=" + dir + "/none",
                                     "SPEECHD_ADDRESS=" + deadSpeechAddress(),
                                     "KALIMO_MBROLA_LIBRARY=/nowhere/libmbrola.so"},
                                    dir + "/out.txt", dir + "/err.txt");
        EXPECT_EQ(code, c.code) << err();
        // Some expected texts stop inside the parenthesis, so the rest of the reason is left
        // unchecked.
        EXPECT_NE(err().find(c.expected), std::string::npos) << err();
    }
}
#endif
