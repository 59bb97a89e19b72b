// Changing the sampling rate of recorded speech with a proper band-limited filter
// (libsoxr, high quality), so that nothing above the new Nyquist frequency folds
// back into the voice and a tone keeps its pitch and level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mbrolavoice {

// False with `error` set when the resampler refuses the rates.
bool resample(const std::vector<std::int16_t>& in, double fromRate, double toRate, std::vector<float>& out,
              std::string& error);

}  // namespace mbrolavoice
