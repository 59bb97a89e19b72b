// The engine as the programs use it: `kalimo tts`, and criaicone with the engine as
// its speech server, run as the user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "formats/byte_order.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using namespace kalimo::testing;

class EnginePrograms : public ::testing::Test {
protected:
    void SetUp() override { home = makeTempDir(); }
    void TearDown() override { fs::remove_all(home); }
    std::vector<std::string> environment() const {
        return {"KALIMO_CONSOLE=headless", "KALIMO_WINDIR=", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                "KALIMO_SOUND_LOG=" + home + "/sound.log", "XDG_DESKTOP_DIR=" + home + "/Desktop"};
    }
    // The sound log's images: {start ms, bytes, format}.
    struct Image {
        long at;
        long bytes;
        std::string format;
    };
    std::vector<Image> images() const {
        std::vector<Image> out;
        std::istringstream log(readFile(home + "/sound.log"));
        for (std::string line; std::getline(log, line);) {
            std::istringstream fields(line);
            Image i;
            std::string kind, unit;
            if (fields >> i.at >> kind >> i.bytes >> unit && kind == "image") {
                std::getline(fields, i.format);
                out.push_back(i);
            }
        }
        return out;
    }
    std::string home;
};

TEST_F(EnginePrograms, KalimoTtsSpeaksOnTheDeviceOrIntoA16kHzFile) {
    std::string wav = home + "/fala.wav", err = home + "/err.txt";
    ASSERT_EQ(runProgram("kalimo", {"tts", "Olá, tudo bem?", "-w", wav}, environment(), "", err), 0) << readFile(err);
    std::string bytes = readFile(wav);
    ASSERT_GT(bytes.size(), 44u + 16000);   // more than half a second of speech
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(formats::getLittle32(b + 24), 16000u);
    EXPECT_EQ(formats::getLittle32(b + 40), bytes.size() - 44);
    EXPECT_TRUE(images().empty());   // nothing sounded

    ASSERT_EQ(runProgram("kalimo", {"tts", "Olá, tudo bem?"}, environment(), "", err), 0) << readFile(err);
    std::vector<Image> played = images();
    ASSERT_FALSE(played.empty());
    long total = 0;
    for (const Image& i : played) {
        EXPECT_EQ(i.format, " 16000 Hz 16 bit 1 ch");
        total += i.bytes;
    }
    EXPECT_NEAR(total, static_cast<long>(bytes.size() - 44), 256);   // the same speech

    std::vector<std::string> lacking = environment();
    lacking.push_back("KALIMO_MBROLA_LIBRARY=" + home + "/libnada.so");
    EXPECT_EQ(runProgram("kalimo", {"tts", "Olá"}, lacking, "", err), 1);
    EXPECT_NE(readFile(err).find("the synthesizer library " + home + "/libnada.so cannot be loaded"), std::string::npos)
        << readFile(err);
}

// "--" ends the options, as every tool's does: a text may then start with "--". What
// no word of the voice holds is left out.
TEST_F(EnginePrograms, KalimoTtsTakesAnyTextAfterTheEndOfTheOptions) {
    const std::string wav = home + "/fala.wav", err = home + "/err.txt";
    ASSERT_EQ(runProgram("kalimo", {"tts", "-w", wav, "--", "--texto"}, environment(), "", err), 0) << readFile(err);
    EXPECT_GT(readFile(wav).size(), 44u + 4000);
    // What the code page cannot hold is left out, not a pause each (it was half a second).
    std::string emoji;
    for (int i = 0; i < 50; ++i) emoji += "\xF0\x9F\x98\x80 \xE2\x98\x95";
    const std::string plain = home + "/plain.wav";
    ASSERT_EQ(runProgram("kalimo", {"tts", "-w", plain, "oi tchau"}, environment(), "", err), 0) << readFile(err);
    ASSERT_EQ(runProgram("kalimo", {"tts", "-w", wav, "oi " + emoji + " tchau"}, environment(), "", err), 0);
    EXPECT_EQ(fs::file_size(wav), fs::file_size(plain));
    EXPECT_EQ(runProgram("kalimo", {"tts", "--texto"}, environment(), "", err), 2);
    EXPECT_NE(readFile(err).find("unknown option --texto"), std::string::npos) << readFile(err);
}

// Whatever keeps the engine from starting is named on standard error: a voice file
// cut short or of garbage, a registry file that cannot be read, an empty library of
// the installation (not the host's lack of one of its own).
TEST_F(EnginePrograms, EveryStartUpFaultIsToldOnStandardError) {
    const std::string config = home + "/.config/kalimo", voice = home + "/voz";
    struct Case {
        const char* fault;
        std::function<void()> make;
        std::string told, notTold;
    } cases[] = {
        {"truncated voice", [&] { fs::resize_file(voice + "/br4", 100); }, "br4: the database is truncated", ""},
        {"garbage voice", [&] { std::ofstream(voice + "/br4", std::ios::trunc) << std::string(5000, '\x5A'); },
         "br4: not a voice database of this synthesizer", ""},
        {"unreadable registry file", [&] { std::ofstream(config + "/voz.reg", std::ios::trunc) << "lixo\n[[\n"; },
         config + "/voz.reg is not read", ""},
        {"registry file with a broken line",
         [&] { std::ofstream(config + "/voz.reg", std::ios::app) << "xx\n"; }, config + "/voz.reg, line 4", ""},
        {"empty installed library", [&] { std::ofstream(home + "/inst/lib/kalimo/libmbrola.so", std::ios::trunc); },
         "libmbrola.so: file too short", "No such file or directory"},
    };
    for (const Case& c : cases) {
        fs::remove_all(config);
        fs::remove_all(voice);
        fs::remove_all(home + "/inst");
        fs::create_directories(config);
        fs::create_directories(home + "/inst/bin");
        fs::create_directories(home + "/inst/lib/kalimo");
        fs::copy(std::string(KALIMO_BIN_DIR) + "/../share/kalimo/tts", voice);
        fs::copy_file(std::string(KALIMO_BIN_DIR) + "/../etc/kalimo/KALIMO.INI", config + "/KALIMO.INI");
        // The registry file holds core text (code page 1252), as the programs write it.
        std::ofstream(config + "/voz.reg") << "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\""
                                           << platform::corePath(voice) << "/br4\"\n";
        // A copy of the program in an installation of its own, for the library it looks for there.
        const std::string program = home + "/inst/bin/kalimo";
        fs::copy_file(std::string(KALIMO_BIN_DIR) + "/kalimo", program);
        fs::copy_file(std::string(KALIMO_BIN_DIR) + "/../lib/kalimo/libmbrola.so", home + "/inst/lib/kalimo/libmbrola.so");
        c.make();
        const std::string err = home + "/err.txt";
        runProgram(program, {"tts", "Olá", "-w", home + "/fala.wav"}, environment(), "", err);
        const std::string errors = readFile(err);
        EXPECT_NE(errors.find(c.told), std::string::npos) << c.fault << ":\n" << errors;
        if (!c.notTold.empty()) {
            EXPECT_EQ(errors.find(c.notTold), std::string::npos) << c.fault << ":\n" << errors;
        }
    }
}

TEST_F(EnginePrograms, SpeechStartsAtOnceAndEndsSoonWhileASentenceKeepsItsPause) {
    // Audible: louder than 40 dB below full scale.
    auto audible = [](std::int16_t v) { return v > 327 || v < -327; };
    struct Case {
        const char* text;
        double leadMs;   // a stop opens with its closure
    };
    for (const Case& c : {Case{"a", 10}, Case{"Olá, tudo bem?", 10}, Case{"Tecla", 50}, Case{"Bom dia. Tudo bem?", 50}}) {
        std::string wav = home + "/fala.wav", err = home + "/err.txt";
        ASSERT_EQ(runProgram("kalimo", {"tts", c.text, "-w", wav}, environment(), "", err), 0) << readFile(err);
        std::string bytes = readFile(wav);
        ASSERT_GT(bytes.size(), 44u);
        std::vector<std::int16_t> s((bytes.size() - 44) / 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<std::int16_t>(formats::getLittle16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 44 + 2 * i));
        std::vector<std::size_t> loud;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (audible(s[i])) loud.push_back(i);
        ASSERT_FALSE(loud.empty()) << c.text;
        EXPECT_LE(loud.front() / 16.0, c.leadMs) << c.text;
        EXPECT_LE((s.size() - 1 - loud.back()) / 16.0, 200.0) << c.text;
        // The longest quiet stretch inside: the full stop between two sentences.
        std::size_t longest = 0;
        for (std::size_t i = 1; i < loud.size(); ++i) longest = std::max(longest, loud[i] - loud[i - 1]);
        if (std::string(c.text).find(". ") != std::string::npos) {
            EXPECT_GE(longest / 16.0, 300.0) << c.text;
        }
    }
}

TEST_F(EnginePrograms, CriaiconeSpeaksEveryPromptThroughTheEngineAndAKeyCutsIt) {
    fs::create_directories(home + "/.config/kalimo");
    // The user's own settings hold only what differs; the rest comes from the installed file.
    std::ofstream(home + "/.config/kalimo/KALIMO.INI") << "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n";
    std::ofstream(home + "/prog") << "#!/bin/sh\n";   // the program answered exists: no beep for a missing one
    auto run = [&](const std::string& keys) {
        std::ofstream(home + "/keys.txt") << keys;
        fs::remove(home + "/sound.log");
        std::vector<std::string> env = environment();
        env.push_back("KALIMO_KEYS=" + home + "/keys.txt");
        env.push_back("KALIMO_AUDIO=none");
        return runProgram("criaicone", {}, env, "", home + "/stderr.txt", home);
    };
    const std::string answered = "type prog\nkey Enter\ntype Nome\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n";
    ASSERT_EQ(run(answered), 0) << readFile(home + "/stderr.txt");
    EXPECT_TRUE(fs::exists(home + "/Desktop/Nome.desktop"));
    std::vector<Image> whole = images();
    ASSERT_GE(whole.size(), 10u);
    for (const Image& i : whole) EXPECT_EQ(i.format, " 16000 Hz 16 bit 1 ch") << i.at;   // every prompt, the engine's

    // A key during the title: its echo sounds right after it (the title's chunks that
    // synthesis still hands over are not played).
    ASSERT_EQ(run("wait 100\nkey x\nkey Backspace\n" + answered), 0) << readFile(home + "/stderr.txt");
    std::string log = readFile(home + "/sound.log");
    std::size_t echo = log.find(" file ");
    ASSERT_NE(echo, std::string::npos) << log;
    long echoAt = std::stol(log.substr(log.rfind('\n', echo) + 1));
    EXPECT_GE(echoAt, 100);
    EXPECT_LT(echoAt, 200) << log;
}

}  // namespace
