// The wave-out device layer: the header life cycle and its codes, MM_WOM_DONE
// notices, timing on the virtual clock, the file sink, and one run on a real SDL
// audio driver (the disk driver, which needs no sound card).
#include "platform/directory.h"
#include "platform/wave_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "audio/wav_bytes.h"
#include "support/world.h"
#include "audio/wav_player.h"
#include "console/screen.h"
#include "platform/headless/capture.h"
#include "platform/audio/wav_file_sink.h"
#include "platform/backend.h"
#include "platform/headless/world.h"
#include "platform/platform.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;
namespace pa = platform::audio;
using namespace platform;
using wavtest::Bytes;

namespace {

using kalimo::testing::ScopedEnv;

constexpr WindowHandle target = 0x4242;

// Sets an environment variable for the life of the object.
class WaveOut : public kalimo::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        resetWaveOut();
    }
    void TearDown() override { resetWaveOut(); }

    // The MM_WOM_DONE notices queued so far, as header addresses.
    static std::vector<WaveHeader*> notices(WaveOutHandle device) {
        std::vector<WaveHeader*> out;
        Message m;
        while (peekMessage(m, target, true)) {
            if (m.message != MM_WOM_DONE) continue;
            EXPECT_EQ(m.wParam, static_cast<WParam>(device));
            out.push_back(reinterpret_cast<WaveHeader*>(m.lParam));
        }
        return out;
    }
    static WaveHeader header(Bytes& data) {
        WaveHeader h;
        h.data = data.data();
        h.bufferLength = static_cast<std::uint32_t>(data.size());
        return h;
    }
};

TEST_F(WaveOut, RefusesFormatsItCannotPlay) {
    WaveFormat noChannels = pcmFormat(11025, 8, 0), noRate = pcmFormat(0, 8, 1), bits24 = pcmFormat(11025, 24, 1);
    WaveFormat badAlign = pcmFormat(11025, 16, 1);
    badAlign.blockAlign = 1;
    WaveFormat notPcm = pcmFormat(11025, 8, 1);
    notPcm.formatTag = 3;
    for (const WaveFormat& f : {noChannels, noRate, bits24, badAlign, notPcm}) {
        WaveOutHandle h = 99;
        EXPECT_EQ(waveOutOpen(&h, f, target), WAVERR_BADFORMAT);
        EXPECT_EQ(h, 0u);
    }
    EXPECT_TRUE(pa::capturedSessions().empty());
}

TEST_F(WaveOut, AHeaderGoesThroughPrepareWriteDoneUnprepare) {
    WaveOutHandle d = 0;
    ASSERT_EQ(waveOutOpen(&d, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
    Bytes data = wavtest::pattern(2205);   // 200 ms
    WaveHeader h = header(data);
    EXPECT_EQ(waveOutWrite(d, &h), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(d, &h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(d, &h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(d, &h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(d, &h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(d), WAVERR_STILLPLAYING);

    hl::advanceTo(199);
    EXPECT_TRUE(notices(d).empty());
    hl::advanceTo(200);
    EXPECT_EQ(notices(d), std::vector<WaveHeader*>{&h});
    EXPECT_TRUE(h.flags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(d, &h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(d), MMSYSERR_NOERROR);
    for (unsigned code : {waveOutPrepareHeader(d, &h), waveOutWrite(d, &h), waveOutUnprepareHeader(d, &h),
                          waveOutReset(d), waveOutClose(d)})
        EXPECT_EQ(code, MMSYSERR_INVALHANDLE);
    ASSERT_EQ(pa::capturedSessions().size(), 1u);
    EXPECT_EQ(pa::capturedSessions()[0].closedAt, 200);
}

TEST_F(WaveOut, ResetHandsEveryBlockBackAtOnceInOrder) {
    WaveOutHandle d = 0;
    ASSERT_EQ(waveOutOpen(&d, pcmFormat(16000, 16, 1), target), MMSYSERR_NOERROR);
    Bytes a = wavtest::pattern(3200), b = wavtest::pattern(3200, 5);   // 100 ms each
    WaveHeader ha = header(a), hb = header(b);
    for (WaveHeader* h : {&ha, &hb}) {
        waveOutPrepareHeader(d, h);
        waveOutWrite(d, h);
    }
    hl::advanceTo(40);
    EXPECT_EQ(waveOutReset(d), MMSYSERR_NOERROR);
    EXPECT_EQ(notices(d), (std::vector<WaveHeader*>{&ha, &hb}));
    const auto& blocks = pa::capturedBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].stoppedAt, 40);
    EXPECT_EQ(blocks[0].playedBytes, 1280u);   // 40 ms of 16-bit samples at 16 kHz
    EXPECT_EQ(blocks[1].playedBytes, 0u);
    EXPECT_EQ(blocks[1].startUs, 100000u);
    EXPECT_EQ(waveOutClose(d), MMSYSERR_NOERROR);

    // After the reset nothing more comes back, and a new block starts now.
    hl::advanceTo(1000);
    EXPECT_TRUE(notices(d).empty());
}

TEST_F(WaveOut, LoopingBlocksRepeatAndNoTargetMeansNoNotice) {
    WaveOutHandle d = 0;
    ASSERT_EQ(waveOutOpen(&d, pcmFormat(11025, 8, 1), 0), MMSYSERR_NOERROR);
    Bytes data = wavtest::pattern(1103);
    WaveHeader h = header(data);
    h.flags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    h.loops = infiniteLoops;
    waveOutPrepareHeader(d, &h);
    waveOutWrite(d, &h);
    hl::advanceTo(60000);
    EXPECT_TRUE(h.flags & WHDR_INQUEUE);   // still sounding a minute later
    waveOutReset(d);
    EXPECT_TRUE(h.flags & WHDR_DONE);
    EXPECT_EQ(pa::capturedBlocks()[0].playedBytes, 60u * 11025);
    Message m;
    EXPECT_FALSE(peekMessage(m, 0, false));
    waveOutClose(d);

    ASSERT_EQ(waveOutOpen(&d, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
    h.loops = 3;
    waveOutPrepareHeader(d, &h);
    waveOutWrite(d, &h);
    hl::advanceTo(60000 + 300);
    EXPECT_TRUE(notices(d).empty());
    hl::advanceTo(60000 + 301);   // three passes of 100.04 ms
    EXPECT_EQ(notices(d).size(), 1u);
}

TEST_F(WaveOut, TheFileSinkWritesWhatSoundedInTheFirstSoundsFormat) {
    fs::path out = fs::temp_directory_path() / ("kalimo-sink-" + std::to_string(::getpid()) + ".wav");
    {
        ScopedEnv sink("KALIMO_AUDIO", "file:" + out.string());
        WaveOutHandle d = 0;
        ASSERT_EQ(waveOutOpen(&d, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
        Bytes a = wavtest::pattern(1102);   // 100 ms
        WaveHeader ha = header(a);
        waveOutPrepareHeader(d, &ha);
        waveOutWrite(d, &ha);
        hl::advanceTo(100);
        waveOutUnprepareHeader(d, &ha);
        waveOutClose(d);

        // 400 ms later, a sound of another format, stopped half way.
        hl::advanceTo(500);
        ASSERT_EQ(waveOutOpen(&d, pcmFormat(22050, 16, 2), target), MMSYSERR_NOERROR);
        Bytes b(8820, 0);   // 100 ms of 16-bit stereo, a constant of +0.5
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) b[i + 1] = 0x40;
        WaveHeader hb = header(b);
        waveOutPrepareHeader(d, &hb);
        waveOutWrite(d, &hb);
        hl::advanceTo(550);
        waveOutReset(d);
        waveOutUnprepareHeader(d, &hb);
        waveOutClose(d);
        resetWaveOut();   // closes the file
    }
    Bytes file = wavtest::readFile(out);
    fs::remove(out);
    ASSERT_GE(file.size(), 44u);
    auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(file[at + i]) << (8 * i);
        return v;
    };
    EXPECT_EQ(le(22, 2), 1u);
    EXPECT_EQ(le(24, 4), 11025u);
    EXPECT_EQ(le(34, 2), 8u);
    std::uint32_t length = le(40, 4);
    ASSERT_EQ(file.size(), 44u + length);
    // A, then silence up to 500 ms, then 50 ms of B converted to 8-bit mono.
    EXPECT_EQ(length, 5512u + 551u);
    EXPECT_EQ(Bytes(file.begin() + 44, file.begin() + 44 + 1102), wavtest::pattern(1102));
    EXPECT_EQ(Bytes(file.begin() + 44 + 1102, file.begin() + 44 + 5512), Bytes(5512 - 1102, 128));
    EXPECT_EQ(file[44 + 5512], 192);
    EXPECT_EQ(file.back(), 192);
}

// Each block reaches the file when it has sounded, and the header is right after
// every one: a run that is cut off at any moment leaves a complete WAV file. As in
// `kalimo speak -w`, nobody reads the capture, and it keeps nothing.
TEST_F(WaveOut, TheFileIsCompleteAfterEveryBlockWhileTheSoundStreams) {
    fs::path out = fs::temp_directory_path() / ("kalimo-stream-" + std::to_string(::getpid()) + ".wav");
    ScopedEnv sink("KALIMO_AUDIO", "file:" + out.string());
    pa::keepCapture(pa::CaptureKeep::nothing);
    // The file so far, after checking that its header describes exactly what it holds.
    auto samples = [&] {
        Bytes file = wavtest::readFile(out);
        EXPECT_GE(file.size(), 44u);
        if (file.size() < 44) return Bytes{};
        auto le32 = [&](std::size_t at) {
            return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
        };
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Bytes({'R', 'I', 'F', 'F'}));
        EXPECT_EQ(le32(4), file.size() - 8);
        EXPECT_EQ(Bytes(file.begin() + 36, file.begin() + 40), Bytes({'d', 'a', 't', 'a'}));
        EXPECT_EQ(le32(40), file.size() - 44);
        return Bytes(file.begin() + 44, file.end());
    };
    WaveOutHandle d = 0;
    ASSERT_EQ(waveOutOpen(&d, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
    Bytes a = wavtest::pattern(1102), b = wavtest::pattern(551, 7), c = wavtest::pattern(2205, 3);
    WaveHeader ha = header(a), hb = header(b), hc = header(c);
    hb.flags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    hb.loops = 3;
    for (WaveHeader* h : {&ha, &hb, &hc}) waveOutPrepareHeader(d, h);

    waveOutWrite(d, &ha);
    hl::advanceTo(100);
    EXPECT_EQ(samples(), a);
    waveOutWrite(d, &hb);   // three passes, straight behind the first block
    hl::advanceTo(250);
    Bytes expected = a;
    for (int pass = 0; pass < 3; ++pass) expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(samples(), expected);
    waveOutWrite(d, &hc);
    hl::advanceTo(350);
    waveOutReset(d);   // cut after 100 ms: what sounded of it is in the file
    Bytes now = samples();
    ASSERT_GE(now.size(), expected.size() + 1102);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(Bytes(now.end() - 1102, now.end()), Bytes(c.begin(), c.begin() + 1102));
    for (WaveHeader* h : {&ha, &hb, &hc}) waveOutUnprepareHeader(d, h);
    waveOutClose(d);
    EXPECT_TRUE(pa::capturedSessions().empty());
    EXPECT_TRUE(pa::capturedBlocks().empty());
    resetWaveOut();
    EXPECT_EQ(samples(), now);
    fs::remove(out);
}

// Unless a test asks for everything, the capture keeps only the recent openings and
// blocks, so a long run does not hold its sound in memory; what it keeps is right.
TEST_F(WaveOut, ACaptureNotKeptInFullHoldsTheRecentSoundsOnly) {
    pa::keepCapture(pa::CaptureKeep::recent);
    constexpr unsigned sounds = 40;
    for (unsigned i = 1; i <= sounds; ++i) {
        WaveOutHandle d = 0;
        ASSERT_EQ(waveOutOpen(&d, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
        Bytes data = wavtest::pattern(1102, i);
        WaveHeader h = header(data);
        waveOutPrepareHeader(d, &h);
        waveOutWrite(d, &h);
        hl::advanceTo(hl::now() + 100);
        waveOutUnprepareHeader(d, &h);
        waveOutClose(d);
    }
    const auto& blocks = pa::capturedBlocks();
    const auto& sessions = pa::capturedSessions();
    for (std::size_t kept : {blocks.size(), sessions.size()}) {
        EXPECT_GE(kept, pa::recentCaptures);
        EXPECT_LE(kept, 2 * pa::recentCaptures);
    }
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.back().bytes, wavtest::pattern(1102, sounds));
    EXPECT_EQ(blocks.back().session, sounds);   // the openings are still counted from the first
    EXPECT_TRUE(blocks.back().finished());
    EXPECT_EQ(sessions.back().id, sounds);
    EXPECT_EQ(sessions.back().closedAt, static_cast<std::int64_t>(hl::now()));
}

// A device opened before the capture was cleared closes its own opening, not the
// one that now has the same number.
TEST_F(WaveOut, ClosingADeviceOpenedBeforeAClearLeavesTheNewOpeningAlone) {
    WaveOutHandle first = 0, second = 0;
    ASSERT_EQ(waveOutOpen(&first, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
    pa::clearCapture();
    ASSERT_EQ(waveOutOpen(&second, pcmFormat(11025, 8, 1), target), MMSYSERR_NOERROR);
    hl::advanceTo(50);
    waveOutClose(first);
    ASSERT_EQ(pa::capturedSessions().size(), 1u);
    EXPECT_EQ(pa::capturedSessions()[0].id, 1u);
    EXPECT_EQ(pa::capturedSessions()[0].closedAt, -1);
    hl::advanceTo(80);
    waveOutClose(second);
    EXPECT_EQ(pa::capturedSessions()[0].closedAt, 80);
}

TEST_F(WaveOut, TheToneLoopsOnADeviceOfItsOwnUntilStopped) {
    Bytes img = wavtest::build([] {
        wavtest::Wav w;
        w.data = wavtest::pattern(110);
        return w;
    }());
    playSoundLoop(img);
    hl::advanceTo(200);
    stopSoundLoop();
    ASSERT_EQ(pa::capturedBlocks().size(), 1u);
    const auto& b = pa::capturedBlocks()[0];
    EXPECT_TRUE(b.looping);
    EXPECT_EQ(b.bytes, wavtest::pattern(110));
    EXPECT_EQ(b.stoppedAt, 200);
    EXPECT_EQ(b.playedBytes, 2205u);
    ASSERT_EQ(pa::capturedSessions().size(), 1u);
    EXPECT_EQ(pa::capturedSessions()[0].closedAt, 200);
    const auto& loops = hl::soundLoops();
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(loops[0].started);
    EXPECT_EQ(loops[0].image, img);
    EXPECT_FALSE(loops[1].started);
}

// The same player code on a real SDL audio driver, with a console that keeps real
// time: the file plays end to end and the device is closed once it has drained.
TEST_F(WaveOut, APlayerFilePlaysEndToEndOnTheSdlDiskDriver) {
    fs::path dir = fs::temp_directory_path() / ("kalimo-sdl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path raw = dir / "out.raw", wav = dir / "in.wav";
    wavtest::Wav w;
    w.data = wavtest::pattern(2756);   // 250 ms
    wavtest::writeFile(wav, wavtest::build(w));
    int result;
    {
        ScopedEnv device("KALIMO_AUDIO", "sdl");
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        installBackend(makeInvisibleBackend());
        console::startUp();
        ::audio::resetWavPlayer();
        result = ::audio::playWavFile(platform::corePath(wav.string()));
        EXPECT_FALSE(::audio::wavDeviceOpen());
        ::audio::resetWavPlayer();
    }
    hl::resetWorld();
    ASSERT_EQ(result, 0) << "the SDL disk audio driver could not be opened";
    Bytes out = wavtest::readFile(raw);
    fs::remove_all(dir);
    Bytes expected(w.data.begin(), w.data.end() - 1);   // the last byte became the silence level
    auto at = std::search(out.begin(), out.end(), expected.begin(), expected.end());
    ASSERT_NE(at, out.end()) << "the samples did not reach the device (" << out.size() << " bytes written)";
    EXPECT_EQ(*(at + static_cast<long>(expected.size())), 128);
}

}  // namespace

