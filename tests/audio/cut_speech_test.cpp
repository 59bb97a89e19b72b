#include "audio/cut_speech.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(CutSpeechBlock, ShortBlocksAreOnlyConvertedTo8Bit) {
    // 16-bit little-endian samples 0x1234, -1, 0x7FFF, -32768: high byte, top bit inverted.
    Bytes b{0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80};
    EXPECT_EQ(audio::cutSpeechBlock(b.data(), 8, 16, 11025), 4u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x92, 0x7F, 0xFF, 0x00}));

    Bytes eight(999, 200);
    EXPECT_EQ(audio::cutSpeechBlock(eight.data(), 999, 8, 11025), 999u);
    EXPECT_EQ(eight, Bytes(999, 200));
}

TEST(CutSpeechBlock, DropsEveryOtherPitchPeriod) {
    // One pitch pulse every 80 samples from 200 on, on a quiet floor.
    Bytes s(3000, 130);
    for (int p = 200; p < 3000; p += 80) s[p] = 250;
    Bytes original = s;
    std::uint32_t n = audio::cutSpeechBlock(s.data(), 3000, 8, 11025);
    // Before the first peak nothing moves; then period 280..360 follows it directly,
    // then 440..520, ...: each kept period is 81 samples and every other one is gone.
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 200), Bytes(original.begin(), original.begin() + 200));
    for (int k = 0; 200 + 81 * k < static_cast<int>(n) - 81; ++k) EXPECT_EQ(s[200 + 81 * k], 250) << k;
    // The loop runs while the read position stays 260 short of the end: r = 200 + 160 k.
    int iterations = 0;
    for (int r = 200; r < 3000 - 260; r += 160) ++iterations;
    EXPECT_EQ(n, 200u + 81u * iterations);   // the tail stops at once on the quiet floor
}

TEST(CutSpeechBlock, EqualSamplesTakeTheWindowsFirstPosition) {
    // All peaks tie, so every search takes its window's first position: 80 dropped,
    // 81 kept per round; the tail runs to the end because the sound never falls quiet.
    Bytes s(2000, 200);
    std::uint32_t n = audio::cutSpeechBlock(s.data(), 2000, 8, 11025);
    EXPECT_EQ(n, 200u + 81u * 10u + 200u);
}

TEST(CutSpeechBlock, SearchesStayInsideShortBlocksAtOtherRates) {
    // At 16000 Hz the first search window (800..1320) reaches past a block of 1000
    // to 1320 samples; it must stop at the block's end.
    for (std::uint32_t n : {1000u, 1100u, 1319u, 1320u, 1321u, 2000u}) {
        Bytes s(n, 220);
        std::uint32_t got = audio::cutSpeechBlock(s.data(), n, 8, 16000);
        EXPECT_LE(got, n);
        EXPECT_GE(got, 800u);
    }
}
