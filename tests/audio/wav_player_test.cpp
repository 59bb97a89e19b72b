// The WAV player end to end in the headless world: files and images go through the
// ring to the virtual wave device, whose capture shows what sounded and when.
#include "audio/wav_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "audio/wav_bytes.h"
#include "support/world.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/directory.h"
#include "platform/headless/capture.h"
#include "platform/headless/world.h"
#include "platform/platform.h"
#include "platform/wave_out.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;
namespace pa = platform::audio;
using namespace wavtest;

namespace {

class WavPlayer : public kalimo::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        console::openConsole();
        dir_ = fs::temp_directory_path() /
               ("kalimo-wav-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
    }

    std::string file(const std::string& name, const Bytes& bytes) {
        fs::path p = dir_ / name;
        writeFile(p, bytes);
        seed("player-" + name, bytes);
        return platform::corePath(p.string());   // the player takes the core's names
    }
    static void drain() {
        while (audio::isWavPlaying()) platform::waitMessage();
    }
    static const std::vector<pa::CapturedBlock>& blocks() { return pa::capturedBlocks(); }
    static const std::vector<pa::CapturedSession>& sessions() { return pa::capturedSessions(); }
    static std::uint64_t endMs(const pa::CapturedBlock& b) { return (b.endUs + 999) / 1000; }
    // The bytes a piece is submitted with: mono 8-bit pieces end on the silence level.
    static Bytes submitted(Bytes piece) {
        if (piece.size() != audio::wavBlockSize && !piece.empty()) piece.back() = 128;
        return piece;
    }
    static Bytes image(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels, const Bytes& data) {
        Wav w;
        w.rate = rate;
        w.bits = bits;
        w.channels = channels;
        w.data = data;
        return build(w);
    }
    static Bytes wavFile(const Bytes& data) {
        Wav w;
        w.data = data;
        return build(w);
    }

    fs::path dir_;
};

TEST_F(WavPlayer, FilesPlayInPiecesOfAtMostOneBlockAndWaitForTheEnd) {
    struct Row {
        std::size_t length;
        std::vector<std::size_t> pieces;
    };
    const Row rows[] = {{65600, {65278, 322}}, {65534, {65534}}, {70000, {65534, 4466}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        SetUp();
        Bytes data = pattern(row.length);
        EXPECT_EQ(audio::playWavFile(file("f.wav", wavFile(data))), 0);
        ASSERT_EQ(blocks().size(), row.pieces.size());
        std::size_t at = 0;
        for (std::size_t i = 0; i < row.pieces.size(); ++i) {
            const auto& b = blocks()[i];
            Bytes piece(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + row.pieces[i]));
            EXPECT_EQ(b.bytes, submitted(piece)) << i;
            EXPECT_TRUE(b.finished());
            if (i > 0) {
                EXPECT_EQ(b.startUs, blocks()[i - 1].endUs);   // back to back
            }
            at += row.pieces[i];
        }
        // One opening, closed once the last block came back, which is when the call returned.
        ASSERT_EQ(sessions().size(), 1u);
        EXPECT_EQ(sessions()[0].format, platform::pcmFormat(11025, 8, 1));
        EXPECT_EQ(sessions()[0].closedAt, static_cast<std::int64_t>(endMs(blocks().back())));
        EXPECT_EQ(hl::now(), endMs(blocks().back()));
        EXPECT_NEAR(static_cast<double>(blocks().back().endUs), row.length * 1e6 / 11025, 3.0);
        EXPECT_FALSE(audio::wavDeviceOpen());
    }
}

TEST_F(WavPlayer, ShortPiecesAreSubmittedAs256BytesEndingInSilence) {
    Bytes data = pattern(100);
    audio::playWavBuffer(image(11025, 8, 1, data));
    drain();
    ASSERT_EQ(blocks().size(), 1u);
    const Bytes& b = blocks()[0].bytes;
    ASSERT_EQ(b.size(), 256u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 99), Bytes(data.begin(), data.begin() + 99));
    EXPECT_EQ(Bytes(b.begin() + 99, b.end()), Bytes(157, 128));

    // Other formats are padded with their own silence and keep their last byte.
    SetUp();
    audio::playWavBuffer(image(16000, 16, 1, data));
    drain();
    ASSERT_EQ(blocks().size(), 1u);
    const Bytes& s = blocks()[0].bytes;
    ASSERT_EQ(s.size(), 256u);
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 100), data);
    EXPECT_EQ(Bytes(s.begin() + 100, s.end()), Bytes(156, 0));
}

TEST_F(WavPlayer, LowerCaseTagsAndOddChunksPlay) {
    Wav w;
    w.riff = "riff";
    w.fmt = "FMT ";
    w.dataTag = "DATA";
    w.chunksBefore = {{"LIST", Bytes{'k', 'a', 'l'}}, {"note", Bytes(5, 'x')}};
    w.data = pattern(1000);
    EXPECT_EQ(audio::playWavFile(file("odd.wav", build(w))), 0);
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_EQ(blocks()[0].bytes, submitted(w.data));
}

TEST_F(WavPlayer, AKeyWaitingBeforehandPlaysNothingAndStaysQueued) {
    // Whichever way the sound comes, the device is not even opened: each opening is a
    // connection to the sound server, and a stopped voice may hand over many pieces.
    std::string name = file("a.wav", wavFile(pattern(5000)));
    Bytes wav = image(16000, 16, 1, pattern(5000));
    Bytes raw = pattern(5000);
    const std::function<void()> ways[] = {
        [&] { EXPECT_EQ(audio::playWavFile(name), 0); },
        [&] { audio::playWavBuffer(wav); },
        [&] { EXPECT_EQ(audio::playWavData(raw.data(), 5000, 11025, 8, 1), 0); },
    };
    for (const auto& play : ways) {
        hl::pressCombo("F1");
        play();
        EXPECT_TRUE(sessions().empty());
        EXPECT_EQ(hl::now(), 0u);
        ASSERT_TRUE(console::keyAvailable());
        EXPECT_EQ(console::getKey(), 0);
        EXPECT_EQ(console::getKey(), 59);
    }
}

TEST_F(WavPlayer, AKeyDuringPlaybackStopsTheSoundAtOnce) {
    hl::scheduleAt(300, [] { hl::pressCombo("F1"); });
    EXPECT_EQ(audio::playWavFile(file("long.wav", wavFile(pattern(70000)))), 0);
    EXPECT_EQ(hl::now(), 300u);
    ASSERT_EQ(blocks().size(), 2u);
    EXPECT_EQ(blocks()[0].stoppedAt, 300);
    EXPECT_EQ(blocks()[0].playedBytes, 300u * 11025 / 1000);
    EXPECT_EQ(blocks()[1].stoppedAt, 300);
    EXPECT_EQ(blocks()[1].playedBytes, 0u);
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0].closedAt, 300);
    EXPECT_EQ(audio::wavQueuedBlocks(), 0);
    EXPECT_FALSE(audio::wavDeviceOpen());
    ASSERT_TRUE(console::keyAvailable());   // the key is left for the next reader
    EXPECT_EQ(console::getKey(), 0);
    EXPECT_EQ(console::getKey(), 59);

    // With wavStopOnKey off the key does not stop the sound.
    SetUp();
    audio::wavSwitches().wavStopOnKey = false;
    hl::scheduleAt(300, [] { hl::pressCombo("F1"); });
    EXPECT_EQ(audio::playWavFile(file("short.wav", wavFile(pattern(11025)))), 0);
    EXPECT_EQ(hl::now(), 1000u);
    EXPECT_TRUE(blocks()[0].finished());
}

// Ctrl alone queues no key, yet a file longer than the ring goes no further than the
// pieces it had queued: the device is not opened again for the rest.
TEST_F(WavPlayer, CtrlAloneEndsAFileLongerThanTheRing) {
    hl::scheduleAt(300, [] { kalimo::testing::pressControlAlone(); });
    EXPECT_EQ(audio::playWavFile(file("long.wav", wavFile(pattern(6 * 65534)))), 0);
    EXPECT_EQ(hl::now(), 300u);
    EXPECT_EQ(sessions().size(), 1u);
    EXPECT_EQ(blocks().size(), 4u);
    for (const auto& b : blocks()) EXPECT_EQ(b.stoppedAt, 300);
    EXPECT_FALSE(audio::wavDeviceOpen());
    EXPECT_FALSE(console::keyAvailable());
}

TEST_F(WavPlayer, TheRingHoldsFourBlocksAhead) {
    Bytes data = pattern(5 * audio::wavBlockSize);
    EXPECT_EQ(audio::playWavData(data.data(), static_cast<std::uint32_t>(data.size()), 11025, 8, 1), 0);
    // The fifth piece had to wait until the first block came back.
    ASSERT_EQ(blocks().size(), 5u);
    EXPECT_GE(hl::now(), endMs(blocks()[0]));
    EXPECT_LT(hl::now(), endMs(blocks()[0]) + 20);
    EXPECT_EQ(audio::wavQueuedBlocks(), 4);
    drain();
    EXPECT_EQ(sessions().size(), 1u);
    for (const auto& b : blocks()) EXPECT_TRUE(b.finished());
}

TEST_F(WavPlayer, ASoundOfTheSameFormatQueuesBehindWithoutReopening) {
    Bytes a = pattern(2000, 1), b = pattern(3000, 2);
    audio::playWavBuffer(image(11025, 8, 1, a));
    audio::playWavBuffer(image(11025, 8, 1, b));
    EXPECT_EQ(hl::now(), 0u);   // both queued at once
    drain();
    ASSERT_EQ(sessions().size(), 1u);
    ASSERT_EQ(blocks().size(), 2u);
    EXPECT_EQ(blocks()[1].startUs, blocks()[0].endUs);
    EXPECT_EQ(blocks()[1].bytes, submitted(b));
}

TEST_F(WavPlayer, ASoundOfAnotherFormatWaitsUntilTheFirstHasDrained) {
    audio::playWavBuffer(image(11025, 8, 1, pattern(2205)));   // 200 ms
    audio::playWavBuffer(image(16000, 16, 1, pattern(3200)));
    ASSERT_EQ(sessions().size(), 2u);
    EXPECT_EQ(sessions()[0].closedAt, 200);
    EXPECT_EQ(sessions()[1].openedAt, 200u);
    EXPECT_EQ(sessions()[1].format, platform::pcmFormat(16000, 16, 1));
    EXPECT_EQ(blocks()[1].startUs, 200000u);
    drain();
    EXPECT_EQ(hl::now(), 300u);
}

TEST_F(WavPlayer, RapidPlaysOneAndAHalfTimesFaster) {
    struct Row {
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint32_t opened;
    };
    for (Row r : {Row{11025, 8, 16537}, Row{16000, 16, 24000}}) {
        SetUp();
        audio::wavSwitches().wavRapid = true;
        if (r.bits == 8) {
            Wav w;
            w.data = pattern(11025);
            EXPECT_EQ(audio::playWavFile(file("r.wav", build(w))), 0);
        } else {
            audio::playWavBuffer(image(r.rate, r.bits, 1, pattern(1000)));
            drain();
        }
        ASSERT_EQ(sessions().size(), 1u);
        EXPECT_EQ(sessions()[0].format.samplesPerSecond, r.opened);
        if (r.bits == 8) {
            EXPECT_EQ(hl::now(), 11025u * 1000 / 16537 + 1);   // 11025 samples in 2/3 s
        }
    }
}

TEST_F(WavPlayer, CutSpeechShortensMonoAndLeavesStereoAlone) {
    // 16-bit mono speech with a pitch pulse every 80 samples.
    Bytes speech(2 * 4000);
    for (int i = 0; i < 4000; ++i) {
        std::int16_t v = i % 80 == 0 ? 20000 : static_cast<std::int16_t>((i * 37) % 2000 - 1000);
        speech[2 * i] = static_cast<std::uint8_t>(v);
        speech[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    Bytes img = image(11025, 16, 1, speech);
    const Bytes before = img;
    audio::wavSwitches().wavCutSpeech = true;
    audio::playWavBuffer(img);
    drain();
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0].format, platform::pcmFormat(11025, 8, 1));
    Bytes expected = speech;
    expected.resize(audio::cutSpeechBlock(expected.data(), static_cast<std::uint32_t>(expected.size()), 16, 11025));
    ASSERT_LT(expected.size(), 4000u * 3 / 4);
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_EQ(blocks()[0].bytes, submitted(expected));
    EXPECT_EQ(img, before);   // the caller's image is not touched

    SetUp();
    audio::wavSwitches().wavCutSpeech = true;
    audio::playWavBuffer(image(11025, 16, 2, speech));
    drain();
    EXPECT_EQ(sessions()[0].format, platform::pcmFormat(11025, 16, 2));
    EXPECT_EQ(blocks()[0].bytes, speech);
}

TEST_F(WavPlayer, BadFilesGiveMinusOneOrTheDeviceCode) {
    auto with = [](auto change) {
        Wav w;
        w.data = pattern(1000);
        change(w);
        return build(w);
    };
    Bytes truncated = wavFile(pattern(1000));
    truncated.resize(40);
    Bytes longChunk = with([](Wav& w) { w.chunksBefore = {{"LIST", Bytes(8, 0)}}; });
    longChunk[40] = 0x00, longChunk[41] = 0x10;   // 4096 bytes claimed, 8 there
    struct Row {
        const char* name;
        Bytes bytes;
        int result;
        std::size_t played;   // sample bytes that sounded
    };
    const std::vector<Row> rows = {
        {"not-riff", with([](Wav& w) { w.riff = "JUNK"; }), -1, 0},
        {"fmt-not-first", with([](Wav& w) { w.fmt = "fact"; }), -1, 0},
        {"fmt-short", with([](Wav& w) { w.formatLength = 12; }), -1, 0},
        {"truncated-header", truncated, -1, 0},
        {"chunk-beyond-file", longChunk, -1, 0},
        {"zero-channels", with([](Wav& w) { w.channels = 0; }), static_cast<int>(platform::WAVERR_BADFORMAT), 0},
        {"zero-rate", with([](Wav& w) { w.rate = 0; }), static_cast<int>(platform::WAVERR_BADFORMAT), 0},
        {"24-bit", with([](Wav& w) { w.bits = 24; }), static_cast<int>(platform::WAVERR_BADFORMAT), 0},
        {"data-beyond-file", with([](Wav& w) { w.statedDataLength = 5000; }), -1, 1000},
        {"data-length-4gib", with([](Wav& w) { w.statedDataLength = 0xFFFFFFFF; }), -1, 1000},
        {"empty-data", with([](Wav& w) { w.data.clear(); }), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        EXPECT_EQ(audio::playWavFile(file(std::string(r.name) + ".wav", r.bytes)), r.result);
        std::size_t played = 0;
        for (const auto& b : blocks()) played += b.playedBytes;
        EXPECT_EQ(played, r.played);
        EXPECT_FALSE(audio::wavDeviceOpen());
    }

    // A file that cannot be opened returns at once; a bad one still waits for
    // what was queued before it.
    SetUp();
    audio::playWavBuffer(image(11025, 8, 1, pattern(2205)));
    EXPECT_EQ(audio::playWavFile(platform::corePath((dir_ / "missing.wav").string())), -1);
    EXPECT_EQ(hl::now(), 0u);
    EXPECT_EQ(audio::playWavFile(file("bad.wav", truncated)), -1);
    EXPECT_EQ(hl::now(), 200u);
}

TEST_F(WavPlayer, ABusyDeviceIsTriedForTenSecondsAndAMissingOneFailsAtOnce) {
    std::string path = file("a.wav", wavFile(pattern(1103)));
    pa::failOpenings(platform::MMSYSERR_ALLOCATED, 3);
    EXPECT_EQ(audio::playWavFile(path), 0);
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0].openedAt, 300u);

    SetUp();
    pa::failOpenings(platform::MMSYSERR_ALLOCATED, -1);
    EXPECT_EQ(audio::playWavFile(path), static_cast<int>(platform::MMSYSERR_ALLOCATED));
    EXPECT_EQ(hl::now(), 10000u);
    EXPECT_TRUE(sessions().empty());

    SetUp();
    pa::failOpenings(platform::MMSYSERR_NODRIVER, 1);
    EXPECT_EQ(audio::playWavFile(path), static_cast<int>(platform::MMSYSERR_NODRIVER));
    EXPECT_EQ(hl::now(), 0u);
    Bytes img = image(11025, 8, 1, pattern(300));
    audio::playWavBuffer(img);   // the device is back for the next sound
    drain();
    EXPECT_EQ(sessions().size(), 1u);
}

TEST_F(WavPlayer, AFailedUnprepareIsReportedAndWaitsForEnter) {
    // Catch the header address of a finished block, then hand it back once more
    // after the device has been closed: the handle is no longer valid.
    static platform::LParam seen = 0;
    audio::playWavBuffer(image(11025, 8, 1, pattern(300)));
    console::waveDoneHook.handler = [](platform::WindowHandle w, platform::WParam wp, platform::LParam lp) {
        seen = lp;
        audio::onWavDone(w, wp, lp);
    };
    drain();
    ASSERT_NE(seen, 0);
    hl::loadScript({platform::ScriptEntry{-1, {platform::KeyStroke{platform::VK_RETURN, 13, 0}}, false, 1}});
    platform::postMessage(console::consoleWindow, platform::MM_WOM_DONE, 0, seen);
    console::pumpMessages();
    EXPECT_NE(hl::screenText().find("Specified device handle is invalid."), std::string::npos);
    EXPECT_TRUE(hl::scriptFinished());   // the handler read a line before going on
    EXPECT_EQ(audio::wavQueuedBlocks(), 0);

    // Addresses that are not the ring's are ignored.
    platform::postMessage(console::consoleWindow, platform::MM_WOM_DONE, 0, 0);
    platform::postMessage(console::consoleWindow, platform::MM_WOM_DONE, 0, reinterpret_cast<platform::LParam>(&seen));
    console::pumpMessages();
    std::string screen = hl::screenText();
    std::size_t first = screen.find("Specified device handle is invalid.");
    EXPECT_EQ(screen.find("Specified device handle is invalid.", first + 1), std::string::npos);
}

TEST_F(WavPlayer, TheSoundLogHasALinePerSoundStarted) {
    fs::path log = dir_ / "sound.log";
    ::setenv("KALIMO_SOUND_LOG", log.string().c_str(), 1);
    std::string path = file("word.wav", wavFile(pattern(1102)));   // 100 ms
    EXPECT_EQ(audio::playWavFile(path), 0);
    console::sleepPump(50);
    Bytes beep = image(11025, 8, 1, pattern(512));
    audio::playWavBuffer(beep);
    drain();
    ::unsetenv("KALIMO_SOUND_LOG");
    Bytes text = readFile(log);
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "0 file " + platform::hostPath(path) + "\n150 image 512 bytes 11025 Hz 8 bit 1 ch\n");
}

}  // namespace
