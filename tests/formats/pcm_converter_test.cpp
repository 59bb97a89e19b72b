// PCM of one rate in another: what passes, what is stopped, and pieces as the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pcm_converter.h"

namespace {

using namespace formats;

constexpr double kPi = 3.14159265358979323846;

// A sound of another rate is converted as one stream: a tone keeps its
// frequency and level, what lies above the lower rate's band (the images a line drawn
// between samples leaves, or a tone the lower rate cannot carry) is stopped, and a
// sound fed in pieces comes out as the same samples as whole.
TEST(PcmConverter, ATonePassesItsImagesDoNotAndPiecesMatchTheWhole) {
    struct Case {
        std::uint32_t from, to;
        double tone, unwanted;   // Hz: the tone, and where what must be stopped would be heard
    } cases[] = {
        {11025, 16000, 3000, 16000 - (11025 - 3000)},   // the tone's image, folded into the band
        {16000, 11025, 7000, 11025 - 7000},             // a tone above the lower band, folded
        {16000, 11025, 2000, 0},                        // within the band: passes
    };
    auto amplitudeAt = [](const std::vector<float>& x, double hz, double rate) {
        // Hann-windowed, over the middle half (clear of the ends).
        const std::size_t from = x.size() / 4, n = x.size() / 2;
        double re = 0, im = 0, wsum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * i / n), a = 2 * kPi * hz * (from + i) / rate;
            re += w * x[from + i] * std::cos(a), im += w * x[from + i] * std::sin(a), wsum += w;
        }
        return 2 * std::hypot(re, im) / wsum;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " Hz, tone " + std::to_string(c.tone));
        const WavFormat from{c.from, 16, 1}, to{c.to, 16, 1};
        std::vector<std::uint8_t> in(2 * c.from);   // one second at half level
        for (std::uint32_t i = 0; i < c.from; ++i) {
            const auto v = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * kPi * c.tone * i / c.from)));
            in[2 * i] = static_cast<std::uint8_t>(v & 0xFF), in[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
        PcmConverter whole(from, to), pieces(from, to);
        std::vector<std::uint8_t> a, b;
        whole.feed(in.data(), in.size(), a);
        whole.finish(a);
        for (std::size_t at = 0; at < in.size(); at += 734) pieces.feed(in.data() + at, std::min<std::size_t>(734, in.size() - at), b);
        pieces.finish(b);
        ASSERT_EQ(a.size(), 2u * c.to) << "a second in, a second out";
        EXPECT_EQ(a, b);
        std::vector<float> out(c.to);
        for (std::uint32_t i = 0; i < c.to; ++i) out[i] = static_cast<std::int16_t>(a[2 * i] | a[2 * i + 1] << 8) / 32768.0f;
        const bool passes = c.tone < 0.45 * std::min(c.from, c.to);
        EXPECT_NEAR(amplitudeAt(out, c.tone, c.to), passes ? 0.5 : 0.0, 0.01);
        if (c.unwanted > 0) {
            EXPECT_LT(amplitudeAt(out, c.unwanted, c.to), 0.5 * 1e-3) << "stopped by 60 dB";
        }
    }
}

}  // namespace
