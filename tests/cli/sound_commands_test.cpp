// `kalimo speak` and `kalimo play` from scripts and pipes: no terminal and no display
// is needed to sound on the device, and missing voice data is reported with its
// reason and an error exit instead of a hang. The SDL disk driver stands in for the
// sound card, so what reached the device can be read back.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ci.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

class SoundCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(letters + "_49.wav")) KALIMO_SKIP_OR_FAIL_ON_CI("voice data not built");
        dir = makeTempDir();
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // As from a script: stdin from /dev/null, output into a log, no display; the
    // sound goes to the device (here a file written by SDL's disk driver).
    int run(const std::vector<std::string>& arguments, const std::string& windowsDirectory = "") {
        fs::remove(dir + "/device.raw");
        return runProgram("kalimo", arguments,
                          {"KALIMO_CONSOLE=", "DISPLAY=", "WAYLAND_DISPLAY=", "KALIMO_AUDIO=sdl",
                           "SDL_AUDIODRIVER=" + driver, "SDL_DISKAUDIOFILE=" + dir + "/device.raw", "KALIMO_WINDIR=" + windowsDirectory,
                           "HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/.config", "XDG_CONFIG_DIRS=" + dir + "/none"},
                          dir + "/log.txt", dir + "/err.txt");
    }
    std::string device() const { return readFile(dir + "/device.raw"); }
    std::string errors() const { return readFile(dir + "/err.txt"); }

    const std::string letters = std::string(KALIMO_BIN_DIR) + "/../share/kalimo/letras/";
    const std::string letters3 = std::string(KALIMO_BIN_DIR) + "/../share/kalimo/letras3/";
    std::string dir;
    std::string driver = "disk";
};

TEST_F(SoundCommand, SoundsOnTheDeviceInRealTimeWithNeitherTerminalNorDisplay) {
    // One recording each: the disk driver starts its file anew at every opening.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"play", letters + "_49.wav"}, std::vector<std::string>{"speak", "!"}}) {
        SCOPED_TRACE(command[0]);
        // Speech at the configured speed (3) takes the recordings said at its pace.
        std::string heard =
            readFile(command[0] == "play" ? letters + "_49.wav" : letters3 + "_33.wav").substr(44);
        heard.pop_back();   // the player ends each piece on the silence level
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(command), 0) << errors();
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(errors().find("console"), std::string::npos) << errors();
        EXPECT_NE(device().find(heard), std::string::npos) << device().size() << " bytes reached the device";
        EXPECT_GE(took, std::chrono::milliseconds(heard.size() * 1000 / 11025 * 3 / 4));   // the real clock
    }
}

// Without a sound device nothing is heard: each command says so once, in the host's
// words, and fails.
TEST_F(SoundCommand, NoSoundDeviceIsSaidOnceAndFails) {
    driver = "nenhum";   // a driver the host does not have
    for (const std::vector<std::string>& command : {std::vector<std::string>{"play", letters + "_49.wav"},
                                                    std::vector<std::string>{"speak", "oi"},
                                                    std::vector<std::string>{"tts", "oi"}}) {
        SCOPED_TRACE(command[0]);
        EXPECT_EQ(run(command), 1) << errors();
        const std::string said = "kalimo: no sound device can be opened (";
        const std::size_t at = errors().find(said);
        ASSERT_NE(at, std::string::npos) << errors();
        EXPECT_EQ(errors().find(said, at + 1), std::string::npos) << "said more than once\n" << errors();
        EXPECT_NE(errors().find("nenhum", at), std::string::npos) << "without the host's reason\n" << errors();
        EXPECT_EQ(errors().find("refused"), std::string::npos) << errors();
    }
}

TEST_F(SoundCommand, SpeakWithoutVoiceDataSaysWhyAndFails) {
    std::string windows = dir + "/windows";
    fs::create_directories(windows);
    std::ofstream(windows + "/KALIMO.INI") << "[TRADUTOR]\nDIRDIFONES=/nonexistent/difones\n";
    struct Case {
        std::vector<std::string> arguments;
        bool beepOnDevice;
    } cases[] = {
        {{"speak", "abc", "-w", dir + "/out.wav"}, false},
        {{"speak", "abc"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        EXPECT_EQ(run(c.arguments, windows), 1) << errors();
        EXPECT_NE(errors().find("kalimo speak: voice data missing: the diphone folder /nonexistent/difones/ does not "
                                "exist"),
                  std::string::npos)
            << errors();
        EXPECT_NE(errors().find(windows + "/KALIMO.INI"), std::string::npos) << errors();
        EXPECT_EQ(errors().find("deadlock"), std::string::npos) << errors();
        // The platform's own beep: a tone that needs no voice data.
        if (c.beepOnDevice) {
            EXPECT_NE(device().find(std::string(7, '\xa8') + std::string(7, 'X')), std::string::npos);
        }
    }
}

}  // namespace
