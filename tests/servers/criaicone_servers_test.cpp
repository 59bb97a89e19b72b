// criaicone and the kalimo tool with a speech server configured, run as the user runs
// them: every prompt goes to the server, a key cuts it, and a server that is not there
// leaves the built-in voice speaking.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "formats/riff.h"
#include "support/speech_service.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

const char* const prompts[] = {"Criador de ícone na área de trabalho", "Que programa o ícone acionará?",
                               "Qual o nome do ícone?"};

class ServerPrograms : public ::testing::Test {
protected:
    void SetUp() override { home = makeTempDir(); }
    void TearDown() override { fs::remove_all(home); }

    struct Run {
        int exitCode;
        std::string sounds, errors;
        double seconds;
    };
    // criaicone with "TRADUTOR" "SAPI"=S and the kind given, answering every question.
    Run criaicone(const std::string& kind, const std::string& keys, std::vector<std::string> environment = {}) {
        fs::create_directories(home + "/.config/kalimo");
        // The installed settings, with the keys its comments show turned on.
        std::string ini = readFile(std::string(KALIMO_BIN_DIR) + "/../etc/kalimo/KALIMO.INI");
        auto turnOn = [&](const std::string& from, const std::string& to) {
            std::size_t at = ini.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            ini.replace(at, from.size(), to);
        };
        turnOn("\nSAPI=N", "\nSAPI=S");
        turnOn("\n;TIPOSAPI=54", "\nTIPOSAPI=" + kind);
        std::ofstream(home + "/.config/kalimo/KALIMO.INI") << ini;
        std::ofstream(home + "/keys.txt") << keys;
        fs::remove(home + "/sound.log");
        environment.insert(environment.end(),
                           {"KALIMO_CONSOLE=headless", "KALIMO_AUDIO=file:" + home + "/heard.wav",
                            "KALIMO_KEYS=" + home + "/keys.txt", "KALIMO_SOUND_LOG=" + home + "/sound.log",
                            "KALIMO_WINDIR=", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                            "XDG_DESKTOP_DIR=" + home + "/Desktop"});
        auto start = std::chrono::steady_clock::now();
        Run r;
        r.exitCode = runProgram("criaicone", {}, environment, "", home + "/stderr.txt", home);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.sounds = readFile(home + "/sound.log");
        r.errors = readFile(home + "/stderr.txt");
        return r;
    }
    // Seconds of sound in what was heard, at the rate it was heard.
    double heardSeconds(std::uint32_t& rate) {
        std::string wav = readFile(home + "/heard.wav");
        formats::WavImage image;
        if (!formats::parseWavImage(reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size(), image)) return 0;
        rate = image.format.samplesPerSecond;
        return double(image.dataLength) / (image.format.samplesPerSecond * image.format.channels * (image.format.bitsPerSample / 8));
    }
    std::string home;
};

const std::string answered = "type prog\nkey Enter\ntype Nome\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n";

}  // namespace

TEST_F(ServerPrograms, CriaiconeSpeaksEveryPromptThroughTheInProcessEngine) {
    for (const char* kind : {"54", "4"}) {
        Run r = criaicone(kind, answered);
        EXPECT_EQ(r.exitCode, 0) << kind << r.errors;
        for (const char* prompt : prompts)
            EXPECT_NE(r.sounds.find(std::string(" server ") + prompt), std::string::npos) << kind << ": " << prompt
                                                                                         << "\n" << r.sounds;
        EXPECT_TRUE(fs::exists(home + "/Desktop/Nome.desktop")) << kind;
        std::uint32_t rate = 0;
        EXPECT_GT(heardSeconds(rate), 3.0) << kind;   // the prompts, spoken in full
        EXPECT_EQ(rate, 22050u) << kind;
    }
}

TEST_F(ServerPrograms, AKeyCutsTheServerShort) {
    // The second sound of the run: at the end of the title, or at the key that cut it.
    auto secondSoundAt = [](const std::string& log) {
        std::size_t line = log.find('\n');
        return line == std::string::npos ? -1L : std::stol(log.substr(line + 1));
    };
    Run whole = criaicone("54", answered);
    EXPECT_GT(secondSoundAt(whole.sounds), 1500) << whole.sounds;
    Run cut = criaicone("54", "wait 100\nkey x\nkey BackSpace\n" + answered);
    EXPECT_EQ(cut.exitCode, 0) << cut.errors;
    EXPECT_TRUE(fs::exists(home + "/Desktop/Nome.desktop"));
    EXPECT_LT(secondSoundAt(cut.sounds), 200) << cut.sounds;   // the key's echo, right after it
}

TEST_F(ServerPrograms, CriaiconeSpeaksThroughTheDesktopServiceOrWithoutIt) {
    {
        PrivateSpeechService service;
        ASSERT_TRUE(service.running());
        Run r = criaicone("5", answered, {"SPEECHD_ADDRESS=" + service.address()});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        for (const char* prompt : prompts)
            EXPECT_NE(r.sounds.find(std::string(" server ") + prompt), std::string::npos) << prompt << "\n" << r.sounds;
    }
    // No service: the built-in voice says so once and speaks, standard error says why,
    // and starting took no longer than it does.
    Run r = criaicone("5", answered, {"SPEECHD_ADDRESS=" + deadSpeechAddress()});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    const std::string told = "the speech server of kind 5 cannot be opened; speaking with the built-in voice "
                             "(no desktop speech service answers";
    const std::size_t at = r.errors.find(told);
    EXPECT_NE(at, std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find(told, at + 1), std::string::npos) << r.errors;
    EXPECT_EQ(r.sounds.find(" server "), std::string::npos) << r.sounds;
    EXPECT_NE(r.sounds.find(" image "), std::string::npos) << r.sounds;   // the diphone synthesizer
    EXPECT_LT(r.seconds, 5.0);
}

// The desktop service frozen for seconds or killed as it takes the second prompt:
// the program leaves it at once, says so with the built-in voice and speaks every
// later prompt with it; no prompt is a lone beep. Frozen at the last prompt, the same
// for that prompt. Either way the end waits on nothing.
TEST_F(ServerPrograms, ADesktopServiceThatFreezesOrDiesMidRunLeavesTheBuiltInVoiceSpeaking) {
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    double usual = 0;
    {
        PrivateSpeechService service;
        ASSERT_TRUE(service.running());
        usual = criaicone("5", answered, {"SPEECHD_ADDRESS=" + service.address()}).seconds;
    }
    const struct {
        const char* fault;
        int struck;   // the text handed over as the service fails
        bool freeze;
    } cases[] = {
        {"frozen at the second prompt", 2, true},
        {"killed at the second prompt", 2, false},
        {"frozen at the last prompt", 7, true},
    };
    for (const auto& c : cases) {
        PrivateSpeechService service;
        ASSERT_TRUE(service.running());
        std::thread thaw;
        std::atomic<bool> struck{false};
        SpeechServiceRelay relay(service, "SPEAK", c.struck, [&] {
            struck = true;
            if (!c.freeze) return service.kill();
            service.freeze();
            // Frozen well past the one second an answer is waited for, so that a run slowed
            // by a loaded machine still meets the freeze, not the thaw.
            thaw = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(4));
                service.thaw();
            });
        });
        Run r = criaicone("5", answered, {"SPEECHD_ADDRESS=" + relay.address()});
        if (thaw.joinable()) thaw.join();
        EXPECT_TRUE(struck) << c.fault;
        EXPECT_EQ(r.exitCode, 0) << c.fault << r.errors;
        EXPECT_TRUE(fs::exists(home + "/Desktop/Nome.desktop")) << c.fault;
        EXPECT_EQ(count(r.errors, "stopped working; speaking with the built-in voice"), 1) << c.fault << r.errors;
        EXPECT_EQ(count(r.sounds, " beep "), 0) << c.fault << r.sounds;
        // The texts up to the one struck went to the service; the rest is the built-in voice's.
        EXPECT_EQ(count(r.sounds, " server "), c.struck) << c.fault << r.sounds;
        const std::size_t lastServer = r.sounds.rfind(" server ");
        ASSERT_NE(lastServer, std::string::npos);
        EXPECT_GE(count(r.sounds.substr(lastServer), " image "), 2) << c.fault << r.sounds;
        // At most the one second an answer is waited for, beyond a run without a fault.
        EXPECT_LT(r.seconds, usual + 1.8) << c.fault << ": " << r.seconds << " s, usually " << usual << " s";
    }
}

TEST_F(ServerPrograms, KalimoToolListsVoicesAndFallsBack) {
    std::string out = home + "/out.txt", err = home + "/err.txt";
    ASSERT_EQ(runProgram("kalimo", {"voices", "54"}, {}, out, err), 0) << readFile(err);
    EXPECT_EQ(readFile(out).rfind("1 Portuguese (Brazil) (pt-br)\n", 0), 0u) << readFile(out);
    // The engine's one voice, the settings' own; without its library, why it is not there.
    ASSERT_EQ(runProgram("kalimo", {"voices", "3"}, {}, out, err), 0) << readFile(err);
    EXPECT_EQ(readFile(out), "1 br4 (pt-br)\n");
    EXPECT_EQ(runProgram("kalimo", {"voices", "3"}, {"KALIMO_MBROLA_LIBRARY=/nowhere/libmbrola.so"}, out, err), 1);
    EXPECT_NE(readFile(err).find("kind 3 is not there (the synthesizer library /nowhere/libmbrola.so cannot be loaded"),
              std::string::npos) << readFile(err);
    EXPECT_EQ(runProgram("kalimo", {"voices", "cinco"}, {}, out, err), 2);

    std::string wav = home + "/fala.wav";
    ASSERT_EQ(runProgram("kalimo", {"speak", "--server", "54", "bom dia", "-w", wav},
                         {"KALIMO_CONSOLE=headless", "KALIMO_WINDIR=", "HOME=" + home}, out, err),
              0)
        << readFile(err);
    EXPECT_GT(fs::file_size(wav), 22050u);
    ASSERT_EQ(runProgram("kalimo", {"speak", "--server", "5", "bom dia", "-w", wav},
                         {"KALIMO_CONSOLE=headless", "KALIMO_WINDIR=", "HOME=" + home,
                          "SPEECHD_ADDRESS=" + deadSpeechAddress()},
                         out, err),
              0);
    EXPECT_NE(readFile(err).find("cannot be opened; speaking with the built-in voice"), std::string::npos);
}
