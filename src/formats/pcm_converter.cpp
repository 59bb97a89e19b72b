/*
 * Converts PCM in three stages: feed decodes whole frames to floats already in the output's
 * channel layout, the rate converter resamples them, and store encodes the result at the end of
 * the caller's vector. The rate converter carries its state from one feed to the next, so one
 * object serves one stream, and finish comes after the last feed to release the tail.
 */
#include "formats/pcm_converter.h"

#include <algorithm>
#include <cmath>

#include "formats/byte_order.h"

namespace formats {

namespace {

// The file sink's filter: 16 zero crossings each side, tabulated at 256 fractions,
// passing 95 % of the lower rate's band; the first and last frames held at the edges,
// so a sound that starts or ends at a level does not click.
constexpr RateFilter kFilter{RateWindow::Blackman, 0, 0.95, 16, 0, 256, RateEdges::Hold, RateLength::WholePeriods};

// Both sizes land in -1 up to just below 1: in 8 bits, 0 gives -1, 128 gives 0 and 255 gives
// 0.992.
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

// Zero for no channels or fewer than 8 bits; feed tests for that before it divides.
std::size_t frameBytes(const WavFormat& f) { return static_cast<std::size_t>(f.channels) * (f.bitsPerSample / 8); }

}  // namespace

PcmConverter::PcmConverter(const WavFormat& from, const WavFormat& to)
    : from_(from),
      to_(to),
      fromFrame_(frameBytes(from)),
      toFrame_(frameBytes(to)),
      rate_(from.samplesPerSecond, to.samplesPerSecond, to.channels, kFilter) {}

void PcmConverter::feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) {
    if (fromFrame_ == 0 || toFrame_ == 0) return;
    // Bytes after the last whole frame are not kept for the next call, so pieces must be cut at
    // frame boundaries.
    const std::size_t n = count / fromFrame_;
    const int channels = to_.channels;
    frames_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* frame = bytes + i * fromFrame_;
        for (int c = 0; c < channels; ++c) {
            float x;
            // Mixing to mono takes the average, which cannot exceed full scale.
            if (channels == 1 && from_.channels > 1) {
                x = 0;
                for (int k = 0; k < from_.channels; ++k) x += sampleAt(frame, k, from_);
                x /= static_cast<float>(from_.channels);
            } else {
                // Mono is copied to every output channel; from six channels to two, the first two
                // are kept.
                x = sampleAt(frame, std::min<int>(c, from_.channels - 1), from_);
            }
            frames_.push_back(x);
        }
    }
    // The rate converter appends, so old samples left here would be stored twice.
    converted_.clear();
    rate_.feed(frames_.data(), n, converted_);
    store(converted_, out);
}

// Three frames from 8000 to 11025 Hz make 4 in all, 4.13 rounded down.
void PcmConverter::finish(std::vector<std::uint8_t>& out) {
    if (toFrame_ == 0) return;
    converted_.clear();
    rate_.finish(converted_);
    store(converted_, out);
}

void PcmConverter::store(const std::vector<float>& samples, std::vector<std::uint8_t>& out) const {
    const std::size_t bytesPerSample = to_.bitsPerSample / 8u;
    std::size_t at = out.size();
    out.resize(at + samples.size() * bytesPerSample);
    for (float x : samples) {
        storeSample(out.data() + at, x, to_);
        at += bytesPerSample;
    }
}

}  // namespace formats
