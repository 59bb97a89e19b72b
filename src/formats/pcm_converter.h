// Converting linear PCM from one format to another: the rate, the channels and the
// sample size. Host-free: the WAV file sink converts a sound of another format than
// its file's with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/riff.h"

namespace formats {

// PCM of one format in another, as a stream that may come in pieces: channels mixed
// or copied, 8-bit unsigned or 16-bit signed, and the rate by windowed-sinc
// interpolation, which passes the band both rates carry and stops its images (a
// straight line between samples leaves them audible). At another rate the output lags
// the input by the filter's reach, a millisecond or two, until finish().
class PcmConverter {
public:
    PcmConverter(const WavFormat& from, const WavFormat& to);
    // Converts whole frames of `bytes`; what is ready is appended to `out`.
    void feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);
    // The rest, the input's last frame standing in for what would have followed: in
    // all, one output frame for each whole output period the input lasted.
    void finish(std::vector<std::uint8_t>& out);

private:
    void emit(std::uint64_t upTo, std::vector<std::uint8_t>& out);

    WavFormat from_, to_;
    std::size_t fromFrame_, toFrame_;   // bytes a frame takes
    int reach_ = 0;                 // input frames on each side of an output frame
    std::vector<float> table_;      // the filter, kPhases + 1 rows of 2 * reach_ taps
    std::vector<float> frames_;     // input in the output's channels, from frame base_ on
    std::uint64_t base_ = 0, received_ = 0, made_ = 0;
    std::vector<float> first_, last_;   // the input's first and latest frame
};

}  // namespace formats
