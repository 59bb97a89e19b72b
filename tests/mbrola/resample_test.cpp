// The voice builder's rate change: a tone keeps its frequency and level, and nothing
// above the new band folds back into it.
#include <gtest/gtest.h>

#include <cmath>

#include "resample.h"

namespace {

std::vector<std::int16_t> tone(double hz, double rate, double amplitude, std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return s;
}

// Level of the component at `hz` (single-bin DFT), as an amplitude.
double amplitudeAt(const std::vector<float>& s, double hz, double rate, std::size_t from, std::size_t to) {
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        re += s[i] * std::cos(2 * M_PI * hz * i / rate);
        im += s[i] * std::sin(2 * M_PI * hz * i / rate);
    }
    return 2 * std::hypot(re, im) / (to - from);
}

}  // namespace

TEST(Resample, ToneKeepsFrequencyAndLevel) {
    for (double hz : {200.0, 1000.0, 5000.0, 7000.0}) {
        const std::vector<float> out = mbrolavoice::resample(tone(hz, 22050, 10000, 22050), 22050, 16000);
        ASSERT_NEAR(static_cast<double>(out.size()), 16000, 2);
        EXPECT_NEAR(amplitudeAt(out, hz, 16000, 2000, 14000), 10000, 10000 * 0.012) << hz << " Hz";  // 0.1 dB
        // Frequency from the rising zero crossings, between the first and the last.
        std::vector<double> rising;
        for (std::size_t i = 2001; i < 14000; ++i)
            if (out[i - 1] < 0 && out[i] >= 0) rising.push_back(i - 1 + out[i - 1] / (out[i - 1] - out[i]));
        ASSERT_GT(rising.size(), 10u);
        EXPECT_NEAR((rising.size() - 1) * 16000 / (rising.back() - rising.front()), hz, hz * 0.001) << hz << " Hz";
    }
}

TEST(Resample, NothingAboveTheNewBandFoldsBack) {
    // Above 8 kHz a tone would alias to 16 kHz less its frequency: 100 dB down at least
    // (what is left is the rounding of the 16-bit input).
    for (double hz : {8200.0, 9000.0, 10000.0}) {
        const std::vector<float> out = mbrolavoice::resample(tone(hz, 22050, 10000, 22050), 22050, 16000);
        EXPECT_LT(amplitudeAt(out, 16000 - hz, 16000, 2000, 14000), 10000 * 1e-5) << hz << " Hz";
    }
}
