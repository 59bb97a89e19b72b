// The programs' printed messages in the user's language: Portuguese under a pt_BR
// locale, English otherwise, as UTF-8; and every message the code marks has its
// Portuguese translation (a separate test compares the catalog with the sources).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { fs::remove_all(dir); }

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
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
        return text;
    }

    std::string dir;
};

}  // namespace

TEST_F(Messages, UsageAndErrorsComeInTheLanguageOfTheLocale) {
    struct Case {
        std::vector<std::string> arguments;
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
        EXPECT_NE((c.code == 0 ? out() : err()).find(c.expected), std::string::npos) << out() << err();
    }
}

TEST_F(Messages, CriaiconeHelpExplainsTheDialogueAndStartsNothing) {
    struct Case {
        std::string lang;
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
        const std::size_t list = shown.find("KALIMO.INI", shown.find("\n\n", shown.find("Ctrl+Break")));
        const std::size_t first = shown.find("\n  ", list);
        ASSERT_NE(first, std::string::npos) << shown;
        const std::string folder = shown.substr(first + 3, shown.find('\n', first + 1) - first - 3);
        EXPECT_TRUE(fs::is_directory(folder)) << "the settings folder in force is named: " << folder;
        EXPECT_EQ(err(), "");
        EXPECT_FALSE(fs::exists(dir + "/screen.txt")) << "no console was opened";
    }
}
