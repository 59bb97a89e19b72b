// criaicone's start-up run headless: settings or voice data it cannot start with are
// shown, told on standard error and beeped, and the program ends with an error; a
// user's own settings file that lacks keys still starts with the installed values.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/ci.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

struct Started {
    int exitCode = -1;
    std::string screen, errors, sounds;
};

class CriaiconeStartUp : public ::testing::Test {
protected:
    void SetUp() override { home = makeTempDir(); }
    void TearDown() override { fs::remove_all(home); }

    // Gives up at the first question (Enter with no program), or answers the error
    // message's wait for Enter.
    Started run(const std::string& windowsDirectory) {
        std::ofstream(home + "/keys.txt") << "key Enter\n";
        Started r;
        r.exitCode = runProgram("criaicone", {},
                                {"KALIMO_CONSOLE=headless", "KALIMO_AUDIO=none", "KALIMO_KEYS=" + home + "/keys.txt",
                                 "KALIMO_SOUND_LOG=" + home + "/sound.log", "KALIMO_WINDIR=" + windowsDirectory,
                                 "KALIMO_SCREEN_DUMP=" + home + "/screen.txt", "HOME=" + home,
                                 "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CONFIG_DIRS=" + home + "/none",
                                 "XDG_DESKTOP_DIR=" + home + "/Desktop"},
                                "", home + "/stderr.txt", home);
        r.screen = readFile(home + "/screen.txt");
        r.errors = readFile(home + "/stderr.txt");
        r.sounds = readFile(home + "/sound.log");
        return r;
    }
    std::string home;
};

TEST_F(CriaiconeStartUp, SettingsOrVoiceDataItCannotStartWithAreHeardAndEndWithAnError) {
    struct Case {
        const char* what;
        const char* ini;   // nullptr: no file
        const char* reason;
    } cases[] = {
        {"no settings file", nullptr, "no KALIMO.INI in"},
        {"empty settings file", "", "DIFONES1..5"},
        {"garbage", "\x7f" "ELF\x01\x02\xff\xfe=\n[\x80\n", "DIFONES1..5"},
        {"voice data missing", "[TRADUTOR]\nDIRLETRAS=/nonexistent/letras\n", "/nonexistent/letras/ does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string windows = home + "/windows";
        fs::remove_all(windows);
        fs::create_directories(windows);
        if (c.ini) std::ofstream(windows + "/KALIMO.INI", std::ios::binary) << c.ini;
        fs::remove(home + "/sound.log");
        Started r = run(windows);
        EXPECT_EQ(r.exitCode, 1) << r.errors;
        EXPECT_NE(r.screen.find("Erro de inicialização: 1"), std::string::npos) << r.screen;
        EXPECT_NE(r.screen.find("Banco de dados de voz: "), std::string::npos);
        EXPECT_NE(r.errors.find("Erro de inicialização: 1\nBanco de dados de voz: "), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
        EXPECT_NE(r.sounds.find(" beep 16\n"), std::string::npos) << r.sounds;
        EXPECT_EQ(r.screen.find("Que programa"), std::string::npos);
    }
}

TEST_F(CriaiconeStartUp, AnEmptyUserSettingsFileStillSpeaksWithTheInstalledOne) {
    if (!fs::exists(std::string(KALIMO_BIN_DIR) + "/../etc/kalimo/KALIMO.INI")) KALIMO_SKIP_OR_FAIL_ON_CI("no installed settings");
    fs::create_directories(home + "/.config/kalimo");
    std::ofstream(home + "/.config/kalimo/KALIMO.INI") << "";
    Started r = run("");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.screen.find("Erro"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Que programa o ícone acionará?"), std::string::npos) << r.screen;
    EXPECT_NE(r.sounds.find(" image "), std::string::npos) << r.sounds;   // the prompts were spoken
}

}  // namespace
