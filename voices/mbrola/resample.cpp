#include "resample.h"

#include <soxr.h>

#include <cmath>

namespace mbrolavoice {

bool resample(const std::vector<std::int16_t>& in, double fromRate, double toRate, std::vector<float>& out,
              std::string& error) {
    out.assign(static_cast<std::size_t>(std::ceil(in.size() * toRate / fromRate)) + 16, 0.0f);
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::size_t done = 0;
    soxr_error_t e = soxr_oneshot(fromRate, toRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done,
                                  &io, &quality, nullptr);
    if (e) {
        error = std::string("the resampler failed: ") + e;
        out.clear();
        return false;
    }
    out.resize(done);
    // The float output is in full scale units; the voice works in 16-bit steps.
    for (float& v : out) v *= 32768.0f;
    return true;
}

}  // namespace mbrolavoice
