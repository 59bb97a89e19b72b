// Converting linear PCM from one format to another: the rate, the channels and the
// sample size. Host-free: the WAV file sink converts a sound of another format than
// its file's with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/rate_converter.h"
#include "formats/riff.h"

namespace formats {

// PCM of one format in another, as a stream that may come in pieces: channels mixed
// or copied, 8-bit unsigned or 16-bit signed, and the rate by windowed-sinc
// interpolation (rate_converter.h), which passes the band both rates carry and stops
// its images (a straight line between samples leaves them audible). At another rate
// the output lags the input by the filter's reach, a millisecond or two, until finish().
class PcmConverter {
public:
    PcmConverter(const WavFormat& from, const WavFormat& to);
    // Converts whole frames of `bytes`; what is ready is appended to `out`.
    void feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);
    // The rest, the input's first and last frames standing in for what came before and
    // would have followed: in all, one output frame for each whole output period the
    // input lasted.
    void finish(std::vector<std::uint8_t>& out);

private:
    void store(const std::vector<float>& samples, std::vector<std::uint8_t>& out) const;

    WavFormat from_, to_;
    std::size_t fromFrame_, toFrame_;   // bytes a frame takes
    RateConverter<float> rate_;
    std::vector<float> frames_, converted_;   // input in the output's channels; what the rate change gave
};

}  // namespace formats
