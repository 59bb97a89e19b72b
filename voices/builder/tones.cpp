#include "tones.h"

#include <algorithm>
#include <cmath>

#include "sample_conversion.h"

namespace voicebuilder {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kEdgeSamples = 55;  // 5 ms

std::uint8_t toByte(double v) {
    long q = std::clamp(std::lround(v), -128L, 127L);
    return static_cast<std::uint8_t>(128 + q);
}
}  // namespace

std::vector<std::uint8_t> dualTone(int lowHz, int highHz) {
    const int n = (kToneMilliseconds * kRecordingRate + 500) / 1000;
    // Two sines of amplitude A have an RMS of A together.
    const double amplitude = kLoudnessLevel;
    std::vector<std::uint8_t> out(n);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRecordingRate;
        double edge = 1.0;
        int fromEdge = std::min(i, n - 1 - i);
        if (fromEdge < kEdgeSamples) edge = 0.5 - 0.5 * std::cos(kPi * fromEdge / kEdgeSamples);
        double v = amplitude * edge * (std::sin(2.0 * kPi * lowHz * t) + std::sin(2.0 * kPi * highHz * t));
        out[i] = toByte(v);
    }
    return out;
}

std::vector<std::uint8_t> softTick() {
    constexpr int kPad = 22;           // 2 ms of silence either side
    constexpr int kBody = 110;         // 10 ms, by which the blip has died away
    constexpr double kHz = 2500.0;
    constexpr double kDecay = 11.0;    // samples per e-fold, about 1 ms
    constexpr double kAmplitude = 40;  // about -10 dB below the speech peak
    std::vector<std::uint8_t> out(kPad, 128);
    for (int i = 0; i < kBody; ++i) {
        double attack = std::min(1.0, i / 4.0);  // no step at the very start
        double v = kAmplitude * attack * std::exp(-i / kDecay) * std::sin(2.0 * kPi * kHz * i / kRecordingRate);
        out.push_back(toByte(v));
    }
    out.insert(out.end(), kPad, 128);
    return out;
}

}  // namespace voicebuilder
