// The Portuguese engine as a speech server, in the headless world: its settings and
// where they lead, start-up and each way it can fail, the sound it makes through the
// WAV player in half-second chunks, a key stopping it, and file mode. A scripted
// synthesizer library stands in for ours where a test needs to choose what comes
// back; the rest speaks with our library and the voice the build made.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "formats/byte_order.h"
#include "platform/headless/world.h"
#include "servers/tts_server.h"
#include "tts/engine.h"
#include "tts_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace hl = platform::headless;
using kalimo::testing::cp;
using kalimo::testing::engineDataDir;
using kalimo::testing::readFile;

const char* const hideInstalledVoice = "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola]\n";

class Engine : public kalimo::testing::OwnWindowsDirectoryTest {
protected:
    void TearDown() override {
        made.reset();
        unsetenv("KALIMO_MBROLA_LIBRARY");
        if (scripted) dlclose(scripted);
        OwnWindowsDirectoryTest::TearDown();
    }
    // The engine a server would open now, with the settings in force when it was made.
    tts::Engine& engine() {
        if (!made) made = std::make_unique<tts::Engine>();
        return *made;
    }
    // New settings; the next engine reads them.
    void settings(const std::string& ini, const std::string& reg = "") {
        std::ofstream(windir + "/KALIMO.INI") << ini;
        if (!reg.empty()) std::ofstream(windir + "/user.reg") << reg;
        made.reset();
    }
    // The scripted library instead of ours: so many samples an utterance, so many a read.
    void useScripted(int utteranceSamples = 0, int readSamples = 16000, const char* rejected = "",
                     bool failReads = false, const char* variant = "scripted-synth") {
        std::string path = std::string(KALIMO_TEST_LIB_DIR) + "/libkalimo-" + variant + ".so";
        setenv("KALIMO_MBROLA_LIBRARY", path.c_str(), 1);
        scripted = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(scripted, nullptr) << dlerror();
        auto set = reinterpret_cast<void (*)(int, int, const char*, int)>(dlsym(scripted, "scripted_set"));
        count = reinterpret_cast<int (*)(const char*)>(dlsym(scripted, "scripted_count"));
        ASSERT_TRUE(set && count);
        set(utteranceSamples, readSamples, rejected, failReads);
    }
    static std::vector<std::size_t> blockSizes() {
        std::vector<std::size_t> sizes;
        for (const auto& b : platform::audio::capturedBlocks()) sizes.push_back(b.bytes.size());
        return sizes;
    }
    std::unique_ptr<tts::Engine> made;
    void* scripted = nullptr;
    int (*count)(const char*) = nullptr;
};

TEST_F(Engine, SettingsLeadToTheDataFilesAndTheVoice) {
    // Out of the box: the registry entry the build wrote gives the folder of the voice.
    EXPECT_EQ(fs::weakly_canonical(platform::hostPath(engine().engineSettings().dataDirectory)),
              fs::weakly_canonical(engineDataDir()));
    EXPECT_EQ(engine().engineSettings().ruleFile, engine().engineSettings().dataDirectory + "portug.nrl");

    struct Case {
        const char* ini;
        const char* reg;
        const char* directory;
        const char* base;
        const char* voice;
    } cases[] = {
        {"", hideInstalledVoice, "/pelora/quiratts/", "portug", "br4"},
        {"", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"D:\\\\voz\\\\br4\"\n",
         "D:/voz/", "portug", "br4"},
        {"", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"/opt/voz/br4\"\n",
         "/opt/voz/", "portug", "br4"},
        // An entry that starts with the program-directory marker, as the Windows package's own has it.
        {"[KALIMO]\nPGMKALIMO=/opt/k\n",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"@\\\\tts\\\\br4\"\n", "/opt/k/tts/",
         "portug", "br4"},
        {"[QUIRATTS]\nDIR=/dados/fala\nBASE=pt\nMBROLA_DB=pt1\n", "", "/dados/fala/", "pt", "pt1"},
        {"[QUIRATTS]\nDIR=\\dados\\fala\\\n", "", "/dados/fala/", "portug", "br4"},
    };
    for (const Case& c : cases) {
        fs::remove(windir + "/user.reg");
        settings(c.ini, c.reg);
        const tts::EngineSettings& s = engine().engineSettings();
        EXPECT_EQ(s.dataDirectory, c.directory) << c.ini << c.reg;
        EXPECT_EQ(s.abbreviationFile, std::string(c.directory) + c.base + ".abr");
        EXPECT_EQ(s.diphoneListFile, std::string(c.directory) + c.base + ".dfn");
        EXPECT_EQ(s.voiceDatabase, c.voice);
    }
}

TEST_F(Engine, FactorsComeFromSpeedAndPitchWhetherOrNotItOpens) {
    EXPECT_DOUBLE_EQ(tts::factorsFor(0, -11).pitch, 0.0);
    EXPECT_DOUBLE_EQ(tts::factorsFor(5, 11).duration, 0.8 - 5 / 15.0);
    setenv("KALIMO_MBROLA_LIBRARY", "/nowhere/libmbrola.so", 1);
    EXPECT_FALSE(engine().ttsOpen(0, 3, 0, ""));
    EXPECT_DOUBLE_EQ(engine().engineFactors().duration, 0.6);
    EXPECT_DOUBLE_EQ(engine().engineFactors().pitch, 1.0);
}

TEST_F(Engine, AnyFailureAtStartLeavesNothingLoaded) {
    // The library: missing, or lacking one of its calls.
    setenv("KALIMO_MBROLA_LIBRARY", "/nowhere/libmbrola.so", 1);
    EXPECT_FALSE(engine().ttsOpen(0, 0, 0, ""));
    EXPECT_FALSE(engine().engineOpen());
    useScripted(0, 16000, "", false, "scripted-synth-lacking");
    EXPECT_FALSE(engine().ttsOpen(0, 0, 0, ""));
    EXPECT_FALSE(engine().engineOpen());
    EXPECT_NE(engine().engineOpenFailure().find("lacks one of its 23 calls"), std::string::npos);
    dlclose(scripted);
    scripted = nullptr;
    unsetenv("KALIMO_MBROLA_LIBRARY");

    // The voice: not registered (the old default place is tried) or its file missing.
    settings("[QUIRATTS]\nDIR=" + platform::corePath(engineDataDir()) + "\n", hideInstalledVoice);
    EXPECT_FALSE(engine().ttsOpen(0, 0, 0, ""));
    EXPECT_NE(engine().engineOpenFailure().find("c:/pelora/quiratts/br4"), std::string::npos) << engine().engineOpenFailure();
    EXPECT_FALSE(engine().engineOpen());
    EXPECT_EQ(engine().engineLastError(), "");   // the library and the voice leave the text alone

    // Each data file missing, with the text kept for it.
    struct Case {
        const char* missing;
        const char* text;
    } cases[] = {{".nrl", "Erro na base de dados de português"}, {".exc", "Erro na base de dados de português"},
                 {".abr", "Erro no arquivo de abreviaturas"},   {".pro", "Erro no arquivo de prosódia"},
                 {".dfn", "Erro no arquivo de prosódia"}};
    for (const Case& c : cases) {
        std::string dir = kalimo::testing::makeTempDir() + "/";
        for (const char* ext : {".nrl", ".exc", ".abr", ".pro", ".dfn"})
            if (std::string(ext) != c.missing) fs::copy_file(engineDataDir() + "portug" + ext, dir + "portug" + ext);
        settings("[QUIRATTS]\nDIR=" + platform::corePath(dir) + "\n", "");
        useScripted();
        EXPECT_FALSE(engine().ttsOpen(0, 0, 0, "")) << c.missing;
        EXPECT_EQ(engine().engineLastError(), cp(c.text)) << c.missing;
        EXPECT_FALSE(engine().engineOpen()) << c.missing;
        EXPECT_EQ(count("close"), 1) << c.missing;   // the voice was let go
        dlclose(scripted);
        scripted = nullptr;
        fs::remove_all(dir);
    }

    // An output file that cannot be created.
    useScripted();
    EXPECT_FALSE(engine().ttsOpen(0, 0, 0, "/nowhere/fala.wav"));
    EXPECT_FALSE(engine().engineOpen());
    EXPECT_FALSE(engine().engineFileMode());
}

TEST_F(Engine, StartsWithTheVoiceItIsGivenAndClosesAgain) {
    useScripted();
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
    EXPECT_EQ(count("init"), 1);
    EXPECT_EQ(count("noerror"), 1);
    engine().ttsClose();
    EXPECT_FALSE(engine().engineOpen());
    EXPECT_EQ(count("close"), 1);
    // Opened again after a close, and again without one (the old one is closed first).
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
    EXPECT_EQ(count("close"), 2);
}

// The server makes an engine at each open and lets it go at its close: the settings
// are those in force at the open, and nothing of a failed or closed engine stays.
TEST_F(Engine, EachServerOpenStartsAFreshEngine) {
    servers::TtsServer server;
    settings("[QUIRATTS]\nDIR=" + platform::corePath(engineDataDir()) + "\n", hideInstalledVoice);
    EXPECT_FALSE(server.open(0, 0, 0, ""));
    EXPECT_NE(server.openFailure(3).find("c:/pelora/quiratts/br4"), std::string::npos) << server.openFailure(3);
    EXPECT_FALSE(server.speak(cp("Olá.")));
    EXPECT_NE(server.failure().find("not loaded"), std::string::npos) << server.failure();

    fs::remove(windir + "/user.reg");   // the installed voice again
    const std::string out = kalimo::testing::makeTempDir() + "/fala.wav";
    ASSERT_TRUE(server.open(0, 0, 0, platform::corePath(out))) << server.openFailure(3);
    EXPECT_EQ(server.openFailure(3), "");
    EXPECT_EQ(server.voices(), std::vector<std::string>{"br4 (pt-br)"});
    EXPECT_TRUE(server.speak(cp("Bom dia.")));
    EXPECT_EQ(server.failure(), "");
    server.close();
    EXPECT_GT(fs::file_size(out), 44u);   // closing completed the file
    EXPECT_FALSE(server.busy(0));
    EXPECT_FALSE(server.speak(cp("Boa noite.")));
}

TEST_F(Engine, SoundGoesOutInHalfSecondChunksWhileSynthesisGoesOn) {
    struct Case {
        int samples, perRead;
        std::vector<std::size_t> chunks;
    } cases[] = {
        {50, 16000, {256}},                            // padded with silence
        {20000, 3000, {12000, 12000, 12000, 4000}},    // played when the next read would reach 16000
        {8000, 16000, {16000}},
        {24000, 16000, {32000, 16000}},
    };
    for (const Case& c : cases) {
        platform::audio::clearCapture();
        useScripted(c.samples, c.perRead);
        ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
        EXPECT_TRUE(engine().engineSpeak(cp("Olá, tudo bem?")));
        EXPECT_EQ(blockSizes(), c.chunks) << c.samples << " / " << c.perRead;
        for (const auto& b : platform::audio::capturedBlocks()) {
            EXPECT_EQ(b.format.samplesPerSecond, 16000u);
            EXPECT_EQ(b.format.bitsPerSample, 16);
            EXPECT_EQ(b.format.channels, 1);
        }
        const auto& first = platform::audio::capturedBlocks().front().bytes;
        if (c.samples == 50) {
            EXPECT_NE(first[99], 0);
            EXPECT_EQ(std::vector<std::uint8_t>(first.begin() + 100, first.end()), std::vector<std::uint8_t>(156, 0));
        }
        engine().ttsClose();
        dlclose(scripted);
        scripted = nullptr;
    }
}

TEST_F(Engine, RejectedLinesAndFailingReadsMakeItFalseAndSynthesisGoesOn) {
    useScripted(1000, 16000);
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
    // A blank text makes no call at all.
    EXPECT_TRUE(engine().engineSpeak(" \t\r\n"));
    EXPECT_EQ(count("write") + count("reset") + count("read"), 0);
    EXPECT_TRUE(platform::audio::capturedBlocks().empty());

    EXPECT_TRUE(engine().engineSpeak(cp("é")));
    int writesOfOne = count("write");
    ASSERT_GT(writesOfOne, 2);
    engine().ttsClose();
    dlclose(scripted);

    useScripted(1000, 16000, "eh ");   // the vowel of the word
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
    EXPECT_FALSE(engine().engineSpeak(cp("é")));
    EXPECT_EQ(count("write"), writesOfOne);   // the other lines were still sent
    engine().ttsClose();
    dlclose(scripted);

    useScripted(1000, 16000, "", true);
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, ""));
    platform::audio::clearCapture();
    EXPECT_FALSE(engine().engineSpeak(cp("é")));
    EXPECT_TRUE(platform::audio::capturedBlocks().empty());
}

TEST_F(Engine, SpeaksThroughThePlayerAtItsOwnRateAndAKeyStopsIt) {
    audio::wavSwitches().wavRapid = true;
    audio::wavSwitches().wavCutSpeech = true;
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, "")) << engine().engineOpenFailure();
    engine().ttsSpeak(cp("Olá, tudo bem? Vamos criar um ícone na área de trabalho."));
    EXPECT_TRUE(audio::wavSwitches().wavRapid);
    EXPECT_TRUE(audio::wavSwitches().wavCutSpeech);
    const auto& blocks = platform::audio::capturedBlocks();
    ASSERT_GE(blocks.size(), 2u);
    for (const auto& b : blocks) {
        EXPECT_EQ(b.format.samplesPerSecond, 16000u);   // neither sped up nor cut to 8 bits
        EXPECT_EQ(b.format.bitsPerSample, 16);
    }
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < blocks[0].bytes.size(); i += 2)
        loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(formats::getLittle16(&blocks[0].bytes[i])))));
    EXPECT_GT(loudest, 1000);   // speech, not silence

    std::uint64_t at = hl::now() + 200;
    hl::scheduleAt(at, [] { hl::pressCombo("Esc"); });
    while (engine().ttsBusy()) platform::waitMessage();
    EXPECT_EQ(hl::now(), at);
    EXPECT_FALSE(audio::wavDeviceOpen());
    EXPECT_GE(blocks.back().stoppedAt, 0);
    EXPECT_TRUE(console::keyAvailable());   // left for the next reader
    engine().ttsClose();
    EXPECT_EQ(hl::now(), at);   // closing does not wait for what the key cut
}

// However a long utterance is stopped, what is left of it is neither synthesized nor
// handed to the player: nothing starts after the stop and the device is not opened
// again for the chunks that were still to come. The next utterance speaks as usual.
TEST_F(Engine, AKeyOrCtrlAloneEndsALongUtteranceWhereItIs) {
    std::string sentence = "Vamos criar um ícone na área de trabalho, com um nome e uma tecla de atalho. ";
    std::string text;
    for (int i = 0; i < 10; ++i) text += sentence;   // far more than the ring holds
    struct Case {
        const char* what;
        bool key;
    } cases[] = {{"a key", true}, {"Ctrl alone", false}};
    platform::audio::keepCapture(platform::audio::CaptureKeep::everything);
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, "")) << engine().engineOpenFailure();
    for (const Case& c : cases) {
        platform::audio::clearCapture();
        std::uint64_t at = hl::now() + 700;
        hl::scheduleAt(at, [&] { c.key ? hl::pressCombo("Esc") : kalimo::testing::pressControlAlone(); });
        engine().ttsSpeak(cp(text));
        EXPECT_LE(hl::now(), at + 10) << c.what;
        EXPECT_FALSE(audio::wavDeviceOpen()) << c.what;
        EXPECT_EQ(platform::audio::capturedSessions().size(), 1u) << c.what;
        const auto& blocks = platform::audio::capturedBlocks();
        ASSERT_FALSE(blocks.empty()) << c.what;
        // Each chunk had sounded whole before the stop, or the stop cut it (those queued
        // behind it never sounded).
        for (const auto& b : blocks) {
            if (b.finished()) EXPECT_LE(b.endUs, at * 1000) << c.what;
            else EXPECT_NEAR(static_cast<double>(b.stoppedAt), static_cast<double>(at), 10) << c.what;
        }
        EXPECT_EQ(console::keyAvailable(), c.key) << c.what;
        while (console::keyAvailable()) console::getKey();
    }
    platform::audio::clearCapture();
    engine().ttsSpeak(cp("Bom dia."));
    EXPECT_FALSE(platform::audio::capturedBlocks().empty());
    while (engine().ttsBusy()) platform::waitMessage();
    EXPECT_TRUE(platform::audio::capturedBlocks().back().finished());
}

// An utterance heard after quiet starts with its sound; one that follows another at
// once keeps the silence before its first sound, the gap between the two.
TEST_F(Engine, AnUtteranceAfterQuietStartsWithItsSound) {
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, "")) << engine().engineOpenFailure();
    // Milliseconds before the first block reaches -40 dB of full scale.
    auto lead = [] {
        const auto& b = platform::audio::capturedBlocks().at(0).bytes;
        std::size_t i = 0;
        while (i + 1 < b.size() && std::abs(static_cast<std::int16_t>(formats::getLittle16(&b[i]))) < 328) i += 2;
        return static_cast<double>(i / 2) / 16.0;
    };
    const char* const stopFirst = "Tecle S para uma das formas a seguir.";
    for (bool afterQuiet : {true, false}) {
        platform::audio::clearCapture();
        engine().ttsSpeak(cp(stopFirst));
        while (engine().ttsBusy()) platform::waitMessage();
        if (afterQuiet) EXPECT_NEAR(lead(), 10.0, 0.1);
        else EXPECT_GT(lead(), 30.0);   // the closure of its t
    }
}

TEST_F(Engine, FileModeWritesAWavWithItsHeaderCompletedAtClose) {
    std::string out = windir + "/fala.wav";
    ASSERT_TRUE(engine().ttsOpen(0, 0, 0, platform::corePath(out))) << engine().engineOpenFailure();
    EXPECT_TRUE(engine().engineFileMode());
    EXPECT_TRUE(engine().engineSpeak(cp("Bom dia.")));
    EXPECT_FALSE(engine().ttsBusy());
    EXPECT_TRUE(platform::audio::capturedBlocks().empty());
    std::size_t afterFirst = fs::file_size(out);
    EXPECT_TRUE(engine().engineSpeak(cp("Boa noite.")));
    engine().ttsClose();
    std::string wav = readFile(out);
    ASSERT_GT(wav.size(), afterFirst + 16000);   // both texts, in order
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(wav.data());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(formats::getLittle32(bytes + 40), wav.size() - 44);
    EXPECT_EQ(formats::getLittle32(bytes + 4), wav.size() - 44 + 36);
    EXPECT_EQ(formats::getLittle32(bytes + 24), 16000u);
    EXPECT_EQ(formats::getLittle16(bytes + 34), 16);
    EXPECT_EQ(formats::getLittle16(bytes + 22), 1);
}

}  // namespace
