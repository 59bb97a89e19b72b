// The rate converter under each kind of filter it is asked for: what passes, what is
// stopped, pieces as the whole, and what stands at the edges.
#include "formats/rate_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace formats;

constexpr double kPi = 3.14159265358979323846;

// One filter of each kind: short and interpolated in float, a fixed-ratio tap count,
// long Kaiser at exact phases, and a ratio with too many exact phases to tabulate.
struct Design {
    const char* name;
    RateFilter filter;
    std::uint32_t from, to;
    double stopFrom, stopDb;   // from this frequency (Hz) on, what the lower rate cannot carry is this far down
};
const Design kDesigns[] = {
    {"Blackman, 16 zeros, 256 rows, 16000 -> 11025",
     {RateWindow::Blackman, 0, 0.95, 16, 0, 256, RateEdges::Hold, RateLength::WholePeriods}, 16000, 11025, 6150, 72},
    {"Blackman, 16 zeros, 256 rows, 11025 -> 16000",
     {RateWindow::Blackman, 0, 0.95, 16, 0, 256, RateEdges::Hold, RateLength::WholePeriods}, 11025, 16000, 6150, 72},
    {"Kaiser 6.76, 127 taps, 22050 -> 11025",
     {RateWindow::Kaiser, 6.76, 5000 / 5512.5, 0, 63, 0, RateEdges::Zero, RateLength::CoverInput}, 22050, 11025, 5550, 73},
    {"Kaiser 13.5, 96 zeros, exact phases, 22050 -> 16000",
     {RateWindow::Kaiser, 13.5, 0.957, 96, 0, 0, RateEdges::Zero, RateLength::CoverInput}, 22050, 16000, 8050, 133},
    {"Kaiser 10, 40 zeros, 16000 exact phases made per output, 22051 -> 16000",
     {RateWindow::Kaiser, 10, 0.9, 40, 0, 0, RateEdges::Hold, RateLength::CoverInput}, 22051, 16000, 8050, 100},
};

template <typename Sample>
std::vector<Sample> tone(double hz, double rate, double amplitude, std::size_t n) {
    std::vector<Sample> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<Sample>(amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / rate));
    return s;
}

// The amplitude of the component at `hz`, Blackman-Harris windowed over the middle
// half (clear of the ends): its side lobes lie below anything a case measures.
template <typename Sample>
double amplitudeAt(const std::vector<Sample>& x, double hz, double rate) {
    const std::size_t from = x.size() / 4, n = x.size() / 2;
    double re = 0, im = 0, wsum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double p = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        const double a = 2 * kPi * hz * static_cast<double>(from + i) / rate;
        re += w * x[from + i] * std::cos(a), im += w * x[from + i] * std::sin(a), wsum += w;
    }
    return 2 * std::hypot(re, im) / wsum;
}

// The frequency from the rising zero crossings over the middle half.
template <typename Sample>
double frequencyOf(const std::vector<Sample>& x, double rate) {
    std::vector<double> rising;
    for (std::size_t i = x.size() / 4 + 1; i < 3 * x.size() / 4; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) rising.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (rising.size() < 2) return 0;
    return static_cast<double>(rising.size() - 1) * rate / (rising.back() - rising.front());
}

template <typename Sample>
std::vector<Sample> inPieces(const std::vector<Sample>& in, const Design& d, int channels) {
    RateConverter<Sample> converter(d.from, d.to, channels, d.filter);
    std::vector<Sample> out;
    const auto c = static_cast<std::size_t>(channels);
    std::size_t at = 0;
    for (std::size_t piece = 1; at < in.size() / c; piece = piece * 3 + 1) {
        const std::size_t n = std::min(piece % 997, in.size() / c - at);
        converter.feed(in.data() + at * c, n, out);
        at += n;
    }
    converter.finish(out);
    return out;
}

// A tone in the band keeps its level and pitch, one the lower rate cannot carry does
// not fold back into it, and a sound fed in pieces, of one channel or two, comes out
// as the same samples as whole.
template <typename Sample>
void passesStopsAndStreams(const Design& d) {
    SCOPED_TRACE(d.name);
    const double low = std::min(d.from, d.to), seconds = 1;
    const auto n = static_cast<std::size_t>(d.from * seconds);
    const double inBand = 0.3 * low;
    std::vector<Sample> out = convertRate(tone<Sample>(inBand, d.from, 0.5, n), d.from, d.to, d.filter);
    EXPECT_NEAR(20 * std::log10(amplitudeAt(out, inBand, d.to) / 0.5), 0.0, 0.01) << "dB";
    EXPECT_NEAR(frequencyOf(out, d.to), inBand, inBand * 1e-4);
    // Sample for sample, the tone as if it had been taken at the new rate, as clean as
    // the stop band: right phase, right place between the input's samples.
    double error = 0, level = 0;
    for (std::size_t i = out.size() / 4; i < 3 * out.size() / 4; ++i) {
        const double ideal = 0.5 * std::sin(2 * kPi * inBand * static_cast<double>(i) / d.to);
        error += (out[i] - ideal) * (out[i] - ideal), level += ideal * ideal;
    }
    EXPECT_GT(10 * std::log10(level / error), d.stopDb) << "dB of signal to error";

    // Downward, a tone above the new band folds to (to - tone); upward, a tone's image
    // lies at (from - tone), above the old band. Both from the stop band's start up.
    const bool down = d.from > d.to;
    for (double unwanted : {d.stopFrom, d.stopFrom + 100, d.stopFrom + 300, std::max(d.from, d.to) / 2.0 - 200}) {
        const double tested = down ? unwanted : d.from - unwanted, heard = down ? d.to - unwanted : unwanted;
        out = convertRate(tone<Sample>(tested, d.from, 0.5, n), d.from, d.to, d.filter);
        EXPECT_LT(20 * std::log10(amplitudeAt(out, heard, d.to) / 0.5), -d.stopDb) << "dB at " << heard << " Hz";
    }

    std::vector<Sample> stereo(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        stereo[2 * i] = static_cast<Sample>(std::sin(0.01 * static_cast<double>(i * i % 7919))),
        stereo[2 * i + 1] = static_cast<Sample>(0.5 * std::cos(0.37 * static_cast<double>(i)));
    std::vector<Sample> left(n), whole;
    for (std::size_t i = 0; i < n; ++i) left[i] = stereo[2 * i];
    whole = convertRate(left, d.from, d.to, d.filter);
    EXPECT_EQ(inPieces(left, d, 1), whole);
    const std::vector<Sample> both = inPieces(stereo, d, 2);
    ASSERT_EQ(both.size(), 2 * whole.size());
    std::vector<Sample> first(whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) first[i] = both[2 * i];
    EXPECT_EQ(first, whole) << "a channel is converted as alone";
}

TEST(RateConverter, EachDesignPassesItsBandStopsWhatWouldFoldBackAndStreamsAsWhole) {
    for (const Design& d : kDesigns) {
        passesStopsAndStreams<double>(d);
        // Float rounds at some 140 dB down: the designs well above it.
        if (d.stopDb < 120) passesStopsAndStreams<float>(d);
    }
}

// A level stays that level inside the sound; held frames keep it to the first and last
// sample, silence at the edges lets it fade in and out; and the length is counted as
// asked.
TEST(RateConverter, EdgesAndLengthAsTheFilterAsks) {
    for (const Design& d : kDesigns) {
        for (RateEdges edges : {RateEdges::Hold, RateEdges::Zero}) {
            for (RateLength length : {RateLength::WholePeriods, RateLength::CoverInput}) {
                RateFilter f = d.filter;
                f.edges = edges, f.length = length;
                SCOPED_TRACE(std::string(d.name) + (edges == RateEdges::Hold ? ", held" : ", silent") +
                             (length == RateLength::WholePeriods ? ", whole periods" : ", covering"));
                const std::size_t n = 3001;
                const std::vector<double> out = convertRate(std::vector<double>(n, 0.25), d.from, d.to, f);
                const std::uint64_t exact = n * static_cast<std::uint64_t>(d.to);
                ASSERT_EQ(out.size(), length == RateLength::WholePeriods ? exact / d.from : (exact + d.from - 1) / d.from);
                EXPECT_NEAR(out[out.size() / 2], 0.25, 1e-9) << "DC kept";
                double furthest = 0;
                for (double v : out) furthest = std::max(furthest, std::fabs(v - 0.25));
                if (edges == RateEdges::Hold) {
                    EXPECT_LT(furthest, 1e-9) << "the level to the first and last sample";
                } else {
                    // Silence before the first frame: the filter's first output weighs it
                    // at about half, and the level rings in and out at the ends.
                    EXPECT_GT(out.front(), 0.25 * 0.45);
                    EXPECT_LT(out.front(), 0.25 * 0.99);
                    EXPECT_GT(furthest, 0.25 * 0.05);
                }
            }
        }
    }
}

TEST(RateConverter, OneRateIsFrameForFrame) {
    const std::vector<float> in = tone<float>(1000, 16000, 0.5, 999);
    EXPECT_EQ(convertRate(in, 16000, 16000, kDesigns[0].filter), in);
}

}  // namespace
