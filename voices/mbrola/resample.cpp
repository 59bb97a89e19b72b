#include "resample.h"

#include <memory>

#include "carrier.h"
#include "formats/rate_converter.h"
#include "unit_render.h"

namespace mbrolavoice {

namespace {

// Flat to within 0.001 dB up to 7 kHz, half amplitude at 7.66 kHz, and more than
// 130 dB down from 8 kHz on: Kaiser-windowed over 96 zero crossings on each side, at
// each of the 320 positions where an output sample falls between two of the engine's.
constexpr formats::RateFilter kFilter{formats::RateWindow::Kaiser, 13.5, 0.957, 96, 0, 0, formats::RateEdges::Zero,
                                      formats::RateLength::CoverInput};

// The carriers' rates, tabulated when the program starts: the process of each carrier,
// forked from it, uses this table instead of making its own.
const auto carrierTable =
    std::make_shared<const formats::RateTable<double>>(unitbuilder::kEngineRate, kVoiceRate, kFilter);

}  // namespace

std::vector<float> resample(const std::vector<std::int16_t>& in, std::uint32_t fromRate, std::uint32_t toRate) {
    const std::vector<double> samples(in.begin(), in.end());
    const std::vector<double> out =
        fromRate == unitbuilder::kEngineRate && toRate == kVoiceRate
            ? formats::convertRate(samples, carrierTable)
            : formats::convertRate(samples, fromRate, toRate, kFilter);
    return {out.begin(), out.end()};
}

}  // namespace mbrolavoice
