// The speech servers on the real components: the in-process engine (as voice objects
// and as engine modes) heard through the captured wave device, and the desktop speech
// service through a private daemon of its own.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/riff.h"
#include "console/keyboard.h"
#include "platform/headless/capture.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/speech/engine.h"
#include "servers/dispatch.h"
#include "servers/engine_server.h"
#include "servers/voice_server.h"
#include "tts/engine.h"
#include "sound/sound.h"
#include "sound/state.h"
#include "speech/control.h"
#include "speech/speaking.h"
#include "support/speech_service.h"
#include "support/voice_fixture.h"

using namespace kalimo::testing;
namespace hl = platform::headless;
namespace cap = platform::audio;

namespace {

constexpr const char* sentence = "Qual o nome do ícone?";
const std::string longText =
    "Este é um texto comprido, que leva muitos segundos para ser falado do começo ao fim, "
    "para que haja tempo de interromper a fala no meio dela, como faz quem usa o programa.";

// What the captured device heard at the engine's rate: samples and the last time one sounded.
struct EngineSound {
    std::size_t samples = 0;
    std::size_t loud = 0;   // samples away from silence
    std::uint64_t endMs = 0;
};
EngineSound engineSound() {
    EngineSound s;
    for (const cap::CapturedBlock& b : cap::capturedBlocks()) {
        if (b.format.samplesPerSecond != platform::speech::engineSampleRate) continue;
        std::size_t played = std::min<std::size_t>(b.playedBytes, b.bytes.size()) / 2;
        s.samples += played;
        for (std::size_t i = 0; i < played; ++i) {
            auto v = static_cast<std::int16_t>(b.bytes[2 * i] | (b.bytes[2 * i + 1] << 8));
            if (v > 300 || v < -300) ++s.loud;
        }
        std::uint64_t end = b.stoppedAt >= 0 ? static_cast<std::uint64_t>(b.stoppedAt) : b.endUs / 1000;
        s.endMs = std::max(s.endMs, end);
    }
    return s;
}

class Servers : public VoiceTest {
protected:
    void TearDown() override {
        servers::serverClose();
        VoiceTest::TearDown();
    }
    // speechInit with a server configured in KALIMO.INI.
    void configure(const std::string& servfala) {
        std::ofstream(dir + "/KALIMO.INI", std::ios::app) << "[TRADUTOR]\nSAPI=S\n[SERVFALA]\n" << servfala << "\n";
        speech::speechDone();
        speech::speechInit(3, "");
    }
    void waitForSilence() {
        while (servers::serverBusy(0)) platform::waitMessage();
    }
};

// The engine-mode server's notices arrive in the pumps.
bool engineBusy(servers::EngineServer& e) {
    console::pumpMessages();
    return e.busy(0);
}

}  // namespace

TEST_F(Servers, ConfiguredEngineSpeaksEveryTextThroughTheWaveDevice) {
    for (const char* kind : {"54", "4"}) {
        cap::clearCapture();
        configure(std::string("TIPOSAPI=") + kind);
        ASSERT_TRUE(sound::state().serverActive) << kind;
        std::uint64_t start = hl::now();
        speech::speakText(sentence);
        sound::waitWhileSpeaking();
        EngineSound s = engineSound();
        // About a second and a half of real speech, heard in virtual time.
        EXPECT_GT(s.samples, platform::speech::engineSampleRate / 2) << kind;
        EXPECT_GT(s.loud, s.samples / 4) << kind;
        EXPECT_GE(hl::now() - start, s.samples * 1000 / platform::speech::engineSampleRate - 5) << kind;
        EXPECT_FALSE(servers::serverBusy(0)) << kind;
    }
}

TEST_F(Servers, KindChoosesTheServer) {
    // The engine-mode server drops a text while a key waits; the voice objects take it.
    struct Case {
        int kind;
        bool speaksWithKeyQueued;
    } cases[] = {{54, true}, {0, false}, {1, false}, {4, false}, {99, false}};
    for (const Case& c : cases) {
        cap::clearCapture();
        ASSERT_TRUE(servers::serverOpen(0, 0, 0, "", c.kind)) << c.kind;
        hl::pressCombo("a");
        console::pumpMessages();
        servers::serverSpeak("bom dia");
        EXPECT_EQ(engineSound().samples > 0 || servers::serverBusy(0), c.speaksWithKeyQueued) << c.kind;
        servers::serverStop();
        while (console::keyAvailable()) console::getKey();
        servers::serverClose();
    }
    // Kind 3 is the Portuguese engine, with the build's synthesizer and voice.
    EXPECT_TRUE(servers::serverOpen(1, 0, 0, "", servers::kind::ttsEngine));
    servers::serverClose();
}

TEST_F(Servers, AKeySilencesTheEngineAtOnceAndStaysQueued) {
    for (int kind : {54, 4}) {
        cap::clearCapture();
        configure("TIPOSAPI=" + std::to_string(kind));
        std::uint64_t keyAt = hl::now() + 300;
        hl::scheduleAt(keyAt, [] { hl::pressCombo("x"); });
        speech::speakText(longText);
        sound::waitWhileSpeaking();
        EngineSound s = engineSound();
        EXPECT_LE(s.endMs, keyAt) << kind;
        EXPECT_GE(s.endMs, keyAt - 60) << kind;   // it was sounding until the key
        EXPECT_TRUE(console::keyAvailable()) << kind;
        EXPECT_FALSE(servers::serverBusy(0)) << kind;
        console::getKey();
    }
}

// The stop is over when the voice has let go of its sound: the key's echo is not kept
// waiting behind a fixed pause.
TEST_F(Servers, AStoppedVoiceTakesTheNextTextAtOnce) {
    configure("TIPOSAPI=54");
    ASSERT_TRUE(servers::serverSpeak(longText));
    ASSERT_TRUE(servers::serverBusy(0));
    const std::uint64_t before = hl::now();
    servers::serverStop();
    EXPECT_LT(hl::now() - before, 10u);
    EXPECT_FALSE(servers::serverBusy(0));
    cap::clearCapture();
    ASSERT_TRUE(servers::serverSpeak("a"));
    waitForSilence();
    EXPECT_GT(engineSound().loud, 0u);
}

TEST_F(Servers, VoiceNumberOutOfTheListTakesTheFirstVoiceAtRateZero) {
    auto spoken = [&](int voice, int rate) {
        cap::clearCapture();
        servers::VoiceServer& s = servers::runtimeVoices();
        EXPECT_TRUE(s.open(voice, rate, 0, ""));
        s.speak(sentence);
        while (s.busy(0)) console::pumpMessages();
        s.close();
        return engineSound().samples;
    };
    std::size_t normal = spoken(1, 0);
    std::size_t fast = spoken(1, 10);
    EXPECT_LT(fast, normal * 2 / 3);   // rate 10 is three times the words per minute
    for (int voice : {0, -1, 100000}) EXPECT_NEAR(double(spoken(voice, 10)), double(normal), normal * 0.02) << voice;
    EXPECT_NEAR(double(spoken(1, 15)), double(normal), normal * 0.02);   // refused: the voice keeps its rate

    // An empty text is spoken as one blank: it ends like any other.
    cap::clearCapture();
    servers::VoiceServer& s = servers::runtimeVoices();
    ASSERT_TRUE(s.open(1, 0, 0, ""));
    s.speak("");
    while (s.busy(0)) console::pumpMessages();
    EXPECT_EQ(engineSound().loud, 0u);
    s.close();
}

TEST_F(Servers, RuntimeVoicesSpeakIntoAFileWhenOneIsNamed) {
    std::string file = dir + "/fala.wav";
    ASSERT_TRUE(servers::serverOpen(1, 0, 0, platform::corePath(file), servers::kind::runtimeVoices));
    servers::serverSpeak(sentence);
    while (servers::serverBusy(0)) platform::waitMessage();
    servers::serverClose();
    EXPECT_EQ(engineSound().samples, 0u);   // nothing on the device
    std::string wav = readFile(file);
    formats::WavImage image;
    ASSERT_TRUE(formats::parseWavImage(reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size(), image));
    EXPECT_EQ(image.format.samplesPerSecond, platform::speech::engineSampleRate);
    EXPECT_GT(image.dataLength, platform::speech::engineSampleRate);
    EXPECT_FALSE(servers::serverOpen(1, 0, 0, dir + "/no/such/folder/x.wav", servers::kind::runtimeVoices));
}

TEST_F(Servers, EngineModesTextRules) {
    servers::EngineServer& e = servers::engineModes();
    ASSERT_TRUE(e.open(1, 180, 50, ""));
    EXPECT_FALSE(e.busy(1));   // nothing queued right after opening
    for (const char* silent : {"", "   ", " \t\r\n "}) {
        e.speak(silent);
        EXPECT_FALSE(e.busy(0)) << '"' << silent << '"';
    }
    EXPECT_EQ(engineSound().samples, 0u);
    e.speak(" 7 ");   // read as a number
    EXPECT_TRUE(e.busy(0));
    while (engineBusy(e)) platform::waitMessage();
    EXPECT_GT(engineSound().loud, 0u);

    // Mid-utterance stop: silent at once, nothing busy afterwards.
    e.speak(longText);
    hl::advanceTo(hl::now() + 100);
    console::pumpMessages();
    ASSERT_TRUE(e.busy(0));
    std::uint64_t stopAt = hl::now();
    e.stop();
    EXPECT_FALSE(e.busy(0));
    EXPECT_LE(engineSound().endMs, stopAt);
    e.close();
}

TEST_F(Servers, EngineModeNumberPastTheEndSelectsTheLast) {
    servers::EngineServer& e = servers::engineModes();
    auto modes = servers::serverVoices(servers::kind::engineModes);
    ASSERT_GT(modes.size(), 3u);
    auto sound = [&](int voice) {
        cap::clearCapture();
        EXPECT_TRUE(e.open(voice, 0, 0, ""));
        e.speak("um dois três");
        while (engineBusy(e)) platform::waitMessage();
        e.close();
        return engineSound().samples;
    };
    // Repeats inside one process may differ by a few hundred samples; other voices by far more.
    auto same = [](std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) < std::max(a, b) / 30; };
    EXPECT_TRUE(same(sound(0), sound(1)));
    std::size_t last = sound(static_cast<int>(modes.size()));
    EXPECT_TRUE(same(sound(static_cast<int>(modes.size()) + 7), last));
    EXPECT_FALSE(same(sound(1), last));
}

// The host's list of modes, failing at its `failAt`-th mode (from 1) after every reset.
class FailingModes : public platform::speech::EngineEnumerator {
public:
    explicit FailingModes(int failAt) : modes_(platform::speech::createEngineEnumerator()), failAt_(failAt) {}
    void reset() override {
        modes_->reset();
        asked_ = 0;
    }
    Next next(platform::speech::EngineModeInfo& mode) override {
        return ++asked_ == failAt_ ? Next::failed : modes_->next(mode);
    }
    std::unique_ptr<platform::speech::EngineCentral> select(const std::string& id,
                                                            platform::speech::EngineAudio& audio) override {
        return modes_->select(id, audio);
    }

private:
    std::unique_ptr<platform::speech::EngineEnumerator> modes_;
    int failAt_;
    int asked_ = 0;
};

TEST_F(Servers, AModeListThatFailsBeforeTheVoiceFailsTheOpen) {
    ASSERT_GT(servers::serverVoices(servers::kind::engineModes).size(), 3u);
    servers::EngineServer e([] { return std::make_unique<FailingModes>(2); });
    EXPECT_TRUE(e.open(1, 0, 0, ""));   // the first mode comes before the failure
    e.close();
    for (int voice : {2, 3}) {
        EXPECT_FALSE(e.open(voice, 0, 0, "")) << voice;
        e.speak("um");   // nothing is open: nothing sounds
        console::pumpMessages();
        EXPECT_FALSE(e.busy(0));
        e.close();
    }
    EXPECT_EQ(engineSound().samples, 0u);
}

TEST_F(Servers, PendingCountNeverGoesBelowZero) {
    servers::EngineServer e;
    servers::TTSBufNotifySink sink(e);
    sink.textDataStarted();
    sink.textDataDone();
    sink.textDataDone();
    EXPECT_EQ(e.pendingCount(), 0);
    sink.textDataStarted();
    EXPECT_EQ(e.pendingCount(), 1);
}

// ---- the desktop speech service ----

class DesktopService : public Servers {
protected:
    void useAddress(const std::string& address) { setenv("SPEECHD_ADDRESS", address.c_str(), 1); }
    void TearDown() override {
        Servers::TearDown();
        unsetenv("SPEECHD_ADDRESS");
    }
    static double secondsOf(const std::function<void()>& body) {
        auto start = std::chrono::steady_clock::now();
        body();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_F(DesktopService, SpeaksListsVoicesAndStops) {
    PrivateSpeechService service;
    ASSERT_TRUE(service.running());
    useAddress(service.address());

#if defined(__SANITIZE_ADDRESS__)
    // The service's client library reads its long voice list in quadratic time, which
    // takes minutes under the address checker: voice 1 (the default) needs no list.
    configure("TIPOSAPI=5\nVOZ=1\nVELOCIDADE=3");
#else
    auto voices = servers::serverVoices(servers::kind::voiceObjects);
    ASSERT_GT(voices.size(), 2u);
    EXPECT_EQ(voices[0].find("(") , std::string::npos);   // 1: the user's own default voice
    EXPECT_NE(voices[1].find("(pt-BR)"), std::string::npos) << voices[1];

    configure("TIPOSAPI=5\nVOZ=2\nVELOCIDADE=3");
#endif
    ASSERT_TRUE(sound::state().serverActive);
    servers::serverSpeak("oi");   // on the null device it may be over at once
    double took = secondsOf([&] { waitForSilence(); });
    EXPECT_LT(took, 2.0);   // the service reported the end

    servers::serverSpeak(longText + longText + longText);
    ASSERT_TRUE(servers::serverBusy(0));
    servers::serverStop();   // cancelled within the purge
    EXPECT_FALSE(servers::serverBusy(0));

    // Speaking on, then a key: everything stops and the key stays for the next reader.
    speech::speakText(longText + longText);
    hl::pressCombo("x");
    sound::waitWhileSpeaking();
    EXPECT_FALSE(servers::serverBusy(0));
    EXPECT_TRUE(console::keyAvailable());
}

TEST_F(DesktopService, NoServiceMeansTheBuiltInVoiceWithinASecond) {
    useAddress(deadSpeechAddress());
    double took = secondsOf([&] { configure("TIPOSAPI=5"); });
    EXPECT_FALSE(sound::state().serverActive);
    EXPECT_LT(took, 1.0);
    EXPECT_FALSE(servers::serverOpen(1, 0, 0, dir + "/x.wav", servers::kind::voiceObjects));   // no file stream
}

TEST_F(DesktopService, AServiceThatDiesOrNeverEndsLeavesNoWaitHanging) {
    {
        PrivateSpeechService service;
        ASSERT_TRUE(service.running());
        useAddress(service.address());
        ASSERT_TRUE(servers::serverOpen(1, 0, 0, "", servers::kind::voiceObjects));
        servers::serverSpeak(longText + longText + longText + longText);
        ASSERT_TRUE(servers::serverBusy(0));
        service.kill();
        EXPECT_LT(secondsOf([&] { waitForSilence(); }), 1.0);
        servers::serverSpeak("oi");   // to nobody: no crash, nothing busy
        EXPECT_FALSE(servers::serverBusy(0));
        servers::serverClose();
    }
    {
        // A service that stops answering: stopping it gives up on it within a second or
        // two, and nothing after waits on it.
        PrivateSpeechService service;
        ASSERT_TRUE(service.running());
        useAddress(service.address());
        ASSERT_TRUE(servers::serverOpen(1, 0, 0, "", servers::kind::voiceObjects));
        servers::serverSpeak(longText + longText + longText + longText);
        ASSERT_TRUE(servers::serverBusy(0));
        service.freeze();
        EXPECT_LT(secondsOf([&] { servers::serverStop(); }), 2.0);
        EXPECT_FALSE(servers::serverBusy(0));
        EXPECT_LT(secondsOf([&] {
            servers::serverSpeak("oi");
            servers::serverClose();
        }), 0.5);
    }
    {
        // A sound device that cannot be opened: the service never reports the end.
        PrivateSpeechService service("kalimo-no-such-device");
        ASSERT_TRUE(service.running());
        useAddress(service.address());
        ASSERT_TRUE(servers::serverOpen(1, 0, 0, "", servers::kind::voiceObjects));
        servers::serverSpeak("oi");
        EXPECT_LT(secondsOf([&] { waitForSilence(); }), 5.0);
        servers::serverClose();
    }
}

// The engine's voice file cut short while the program runs: the next text it cannot
// say leaves the engine; the built-in voice says so once and says the text, and
// standard error tells why.
TEST_F(Servers, AnEngineWhoseVoiceFileIsCutShortMidRunLeavesTheBuiltInVoiceSpeaking) {
    const std::string copy = makeTempDir();
    const std::string installed = std::string(KALIMO_BIN_DIR) + "/../share/kalimo/tts";
    for (const auto& entry : std::filesystem::directory_iterator(installed))
        std::filesystem::copy_file(entry.path(), copy + "/" + entry.path().filename().string());
    // The registry file holds core text (code page 1252), as the programs write it.
    std::ofstream(dir + "/voz.reg") << "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\""
                                    << platform::corePath(copy) << "/br4\"\n";
    configure("TIPOSAPI=3");
    ASSERT_TRUE(sound::state().serverActive) << servers::serverOpenFailure(servers::kind::ttsEngine);
    speech::speakText("bom dia");
    sound::waitWhileSpeaking();
    ASSERT_TRUE(sound::state().serverActive);

    std::filesystem::resize_file(copy + "/br4", 4096);
    cap::clearCapture();
    ::testing::internal::CaptureStderr();
    speech::speakText("Que programa o ícone acionará?");
    sound::waitWhileSpeaking();
    speech::speakText("Qual o nome?");
    sound::waitWhileSpeaking();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sound::state().serverActive);
    EXPECT_NE(errors.find("the speech server of kind 3 stopped working; speaking with the built-in voice"),
              std::string::npos) << errors;
    EXPECT_NE(errors.find("no longer gives its samples"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("stopped working", errors.find("stopped working") + 1), std::string::npos) << errors;
    // The built-in voice's sound: the message and both texts, not the engine's rate.
    std::size_t builtIn = 0;
    for (const cap::CapturedBlock& b : cap::capturedBlocks())
        if (b.format.samplesPerSecond != tts::engineSampleRate) builtIn += b.bytes.size();
    EXPECT_GT(builtIn, 3 * fixtureSamples) << "the built-in voice was not heard";
    std::filesystem::remove_all(copy);
}
