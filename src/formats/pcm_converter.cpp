#include "formats/pcm_converter.h"

#include <algorithm>
#include <cmath>

#include "formats/byte_order.h"

namespace formats {

namespace {
// The converter's filter.
constexpr double kPi = 3.14159265358979323846;
constexpr int kZeros = 16;       // zero crossings on each side
constexpr int kPhases = 256;     // fractional positions it is tabulated at (and between them, a line)
constexpr double kPass = 0.95;   // share of the lower rate's band that passes

float sampleAt(const std::uint8_t* frame, int channel, const WavFormat& f) {
    if (f.bitsPerSample == 8) return (static_cast<int>(frame[channel]) - 128) / 128.0f;
    const std::uint8_t* p = frame + 2 * channel;
    return static_cast<std::int16_t>(getLittle16(p)) / 32768.0f;
}

void storeSample(std::uint8_t* out, float x, const WavFormat& f) {
    x = std::clamp(x, -1.0f, 1.0f);
    if (f.bitsPerSample == 8) {
        *out = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(x * 128.0f)) + 128, 0, 255));
    } else {
        int v = std::clamp(static_cast<int>(std::lround(x * 32768.0f)), -32768, 32767);
        putLittle16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
}

std::size_t frameBytes(const WavFormat& f) { return static_cast<std::size_t>(f.channels) * (f.bitsPerSample / 8); }

}  // namespace

PcmConverter::PcmConverter(const WavFormat& from, const WavFormat& to)
    : from_(from),
      to_(to),
      fromFrame_(frameBytes(from)),
      toFrame_(frameBytes(to)),
      first_(to.channels, 0.0f),
      last_(to.channels, 0.0f) {
    if (from.samplesPerSecond == to.samplesPerSecond || from.samplesPerSecond == 0 || to.samplesPerSecond == 0) return;
    // In input frames: the cut-off as a share of the input's band, and the filter's half width.
    const double cutoff = kPass * std::min(1.0, static_cast<double>(to.samplesPerSecond) / from.samplesPerSecond);
    const double width = kZeros / cutoff;
    reach_ = static_cast<int>(std::ceil(width));
    const int taps = 2 * reach_;
    table_.resize(static_cast<std::size_t>((kPhases + 1) * taps));
    for (int phase = 0; phase <= kPhases; ++phase) {
        float* row = table_.data() + static_cast<std::size_t>(phase * taps);
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            // Tap k weighs input frame floor(p) - reach_ + 1 + k, at this distance from p.
            const double d = static_cast<double>(phase) / kPhases + reach_ - 1 - k;
            const double x = cutoff * d, u = d / width;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
            const double window = std::fabs(u) >= 1 ? 0.0 : 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2 * kPi * u);
            row[k] = static_cast<float>(sinc * window);
            sum += sinc * window;
        }
        for (int k = 0; k < taps; ++k) row[k] = static_cast<float>(row[k] / sum);   // a level stays that level
    }
}

void PcmConverter::feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) {
    if (fromFrame_ == 0 || toFrame_ == 0) return;
    const std::size_t n = count / fromFrame_;
    const int channels = to_.channels;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* frame = bytes + i * fromFrame_;
        for (int c = 0; c < channels; ++c) {
            float x;
            if (channels == 1 && from_.channels > 1) {
                x = 0;
                for (int k = 0; k < from_.channels; ++k) x += sampleAt(frame, k, from_);
                x /= static_cast<float>(from_.channels);
            } else {
                x = sampleAt(frame, std::min<int>(c, from_.channels - 1), from_);
            }
            frames_.push_back(x);
            if (received_ == 0 && i == 0) first_[static_cast<std::size_t>(c)] = x;
            last_[static_cast<std::size_t>(c)] = x;
        }
    }
    received_ += n;
    if (table_.empty()) {
        emit(received_, out);   // the same rate: frame for frame
        return;
    }
    // Output frame j lies at input position j * from / to; it is ready once the input
    // reaches reach_ frames past it.
    if (received_ > static_cast<std::uint64_t>(reach_))
        emit((received_ - 1 - reach_) * to_.samplesPerSecond / from_.samplesPerSecond + 1, out);
}

void PcmConverter::finish(std::vector<std::uint8_t>& out) {
    if (from_.samplesPerSecond == 0 || to_.samplesPerSecond == 0) return;
    emit(received_ * to_.samplesPerSecond / from_.samplesPerSecond, out);
}

void PcmConverter::emit(std::uint64_t upTo, std::vector<std::uint8_t>& out) {
    const int channels = to_.channels, bytesPerSample = to_.bitsPerSample / 8, taps = 2 * reach_;
    if (upTo <= made_) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(upTo - made_) * toFrame_);
    // Input frame i (counted from the stream's start) in channel c: its first frame
    // before it, its latest after it.
    auto input = [&](std::int64_t i, int c) {
        if (i < 0) return first_[static_cast<std::size_t>(c)];
        if (static_cast<std::uint64_t>(i) >= received_) return last_[static_cast<std::size_t>(c)];
        return frames_[static_cast<std::size_t>(static_cast<std::uint64_t>(i) - base_) * channels + c];
    };
    for (; made_ < upTo; ++made_, at += toFrame_) {
        if (table_.empty()) {
            for (int c = 0; c < channels; ++c)
                storeSample(out.data() + at + c * bytesPerSample, input(static_cast<std::int64_t>(made_), c), to_);
            continue;
        }
        const std::uint64_t position = made_ * from_.samplesPerSecond;
        const auto whole = static_cast<std::int64_t>(position / to_.samplesPerSecond);
        const double phase = static_cast<double>(position % to_.samplesPerSecond) / to_.samplesPerSecond * kPhases;
        const int row = std::min(static_cast<int>(phase), kPhases - 1);
        const float t = static_cast<float>(phase - row);
        const float* r0 = table_.data() + static_cast<std::size_t>(row * taps);
        const float* r1 = r0 + taps;
        const std::int64_t firstTap = whole - reach_ + 1;
        for (int c = 0; c < channels; ++c) {
            float sum = 0;
            for (int k = 0; k < taps; ++k) sum += (r0[k] + t * (r1[k] - r0[k])) * input(firstTap + k, c);
            storeSample(out.data() + at + c * bytesPerSample, sum, to_);
        }
    }
    // Frames before the next output's first tap are not needed again.
    const auto keepFrom = static_cast<std::int64_t>(made_ * from_.samplesPerSecond / to_.samplesPerSecond) - reach_ + 1;
    if (keepFrom > static_cast<std::int64_t>(base_)) {
        const std::uint64_t drop = std::min<std::uint64_t>(static_cast<std::uint64_t>(keepFrom) - base_, received_ - base_);
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(drop * channels));
        base_ += drop;
    }
}

}  // namespace formats
