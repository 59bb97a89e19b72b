// Changing the sampling rate of recorded speech with a band-limited filter
// (formats/rate_converter.h), so that nothing above the new Nyquist frequency folds
// back into the voice and a tone keeps its pitch and level.
#pragma once

#include <cstdint>
#include <vector>

namespace mbrolavoice {

// `in` at `fromRate` at `toRate`, in the same 16-bit steps; silence stands outside it.
std::vector<float> resample(const std::vector<std::int16_t>& in, std::uint32_t fromRate, std::uint32_t toRate);

}  // namespace mbrolavoice
