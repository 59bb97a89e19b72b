#include "sample_conversion.h"

#include <algorithm>
#include <cmath>

#include "formats/rate_converter.h"

namespace voicebuilder {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Low-pass for 22050 -> 11025 Hz: Kaiser-windowed sinc over 127 taps, about 70 dB
// down from 5.4 kHz, flat to about 4.6 kHz. Speech above that is the hiss of
// fricatives, which stays recognisable without it; what must not happen is that it
// folds back as harsh tones, as plain sample-dropping or pair-averaging lets it.
// Silence stands outside the recording.
constexpr double kCutoffHz = 5000.0;
constexpr formats::RateFilter kHalving{formats::RateWindow::Kaiser, 6.76, kCutoffHz / (kRecordingRate / 2.0), 0, 63, 0,
                                       formats::RateEdges::Zero, formats::RateLength::CoverInput};

// Loudness is measured over windows of 10 ms.
constexpr long kLoudnessWindow = 110;

// Around a cut: this much of the signal before the first and after the last
// audible sample, faded in and out, then this much exact silence.
constexpr int kLeadSamples = 55;   // 5 ms
constexpr int kTailSamples = 220;  // 20 ms: word ends decay slowly
constexpr int kPadSamples = 22;    // 2 ms
// Audible: at least this many 8-bit steps from the centre (about -35 dB of the peak).
constexpr double kAudible = 2.0;
// Stretches whose neighbourhood (this many samples either side) never leaves the
// smallest step are engine noise, not speech: they become exact silence.
constexpr int kGateRadius = 55;

double raisedCosine(int i, int length) { return 0.5 - 0.5 * std::cos(kPi * i / length); }

}  // namespace

std::vector<double> halveRate(const std::vector<std::int16_t>& in) {
    return formats::convertRate(std::vector<double>(in.begin(), in.end()), 2 * kRecordingRate, kRecordingRate, kHalving);
}

double loudestWindow(const std::vector<double>& samples) {
    double loudest = 0.0, energy = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        energy += samples[i] * samples[i];
        if (i >= static_cast<std::size_t>(kLoudnessWindow)) energy -= samples[i - kLoudnessWindow] * samples[i - kLoudnessWindow];
        loudest = std::max(loudest, std::sqrt(std::max(0.0, energy) / kLoudnessWindow));
    }
    return loudest;
}

std::vector<std::uint8_t> toRecording(const std::vector<double>& samples) {
    const long n = static_cast<long>(samples.size());
    double peak = 0.0;
    for (double v : samples) peak = std::max(peak, std::fabs(v));
    if (peak < 1.0) return {};
    // Every window position counts, so that no later cut of the same sound finds a
    // louder 10 ms than the one the gain was chosen for.
    const double loudest = loudestWindow(samples);
    // The peak ceiling rounds to kPeakLevel exactly, never past it.
    const double gain = std::min((kPeakLevel + 0.49) / peak, kLoudnessLevel / loudest);

    long first = 0, last = n - 1;
    while (first < n && std::fabs(samples[first] * gain) < kAudible) ++first;
    while (last > first && std::fabs(samples[last] * gain) < kAudible) --last;
    const long begin = std::max(0L, first - kLeadSamples);
    const long end = std::min(n, last + 1 + kTailSamples);

    std::vector<int> level(end - begin);
    for (long i = begin; i < end; ++i) {
        double g = 1.0;
        long fromStart = i - begin, toEnd = end - 1 - i;
        if (fromStart < kLeadSamples) g = raisedCosine(static_cast<int>(fromStart), kLeadSamples);
        if (toEnd < kTailSamples) g = std::min(g, raisedCosine(static_cast<int>(toEnd), kTailSamples));
        long q = std::lround(samples[i] * gain * g);
        level[i - begin] = static_cast<int>(std::clamp(q, -128L, 127L));
    }

    // Gate: zero every sample whose neighbourhood holds nothing above one step.
    const long m = static_cast<long>(level.size());
    std::vector<std::uint8_t> quiet(m);
    for (long i = 0; i < m; ++i) quiet[i] = std::abs(level[i]) <= 1;
    std::vector<long> loudBefore(m + 1, 0);  // count of loud samples in [0, i)
    for (long i = 0; i < m; ++i) loudBefore[i + 1] = loudBefore[i] + (quiet[i] ? 0 : 1);
    std::vector<int> gated(level);
    for (long i = 0; i < m; ++i) {
        long a = std::max(0L, i - kGateRadius), b = std::min(m, i + kGateRadius + 1);
        if (loudBefore[b] - loudBefore[a] == 0) gated[i] = 0;
    }

    std::vector<std::uint8_t> out;
    out.reserve(m + 2 * kPadSamples);
    out.insert(out.end(), kPadSamples, 128);
    for (int v : gated) out.push_back(static_cast<std::uint8_t>(128 + v));
    out.insert(out.end(), kPadSamples, 128);
    return out;
}

}  // namespace voicebuilder
