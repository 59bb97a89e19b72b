// Changing the sampling rate of a sound: one windowed-sinc low-pass filter, described
// by its parameters, run as a stream that may come in pieces. Host-free. The WAV file
// sink, the recordings' and diphone units' builders and the diphone voice's builder all
// change rates with it, each with the filter its job needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace formats {

enum class RateWindow {
    Blackman,   // about 75 dB down outside the band, no shape to choose
    Kaiser,     // its shape (kaiserBeta) trades the stop band against the transition
};

// What stands before the input's first frame and after its last.
enum class RateEdges {
    Hold,   // those frames held: a level that starts or ends mid-way stays that level
    Zero,   // silence: a sound cut out of a longer one fades in and out
};

// How many output frames a whole input gives.
enum class RateLength {
    WholePeriods,   // one for each whole output period the input lasted
    CoverInput,     // one for each output instant that falls within the input
};

// The filter: a sinc cut off at `pass` of the lower rate's band, windowed over its half
// width on each side of the output instant.
struct RateFilter {
    RateWindow window = RateWindow::Blackman;
    double kaiserBeta = 0;    // Kaiser only: about (stop band in dB - 8.7) * 0.1102 above 50 dB
    double pass = 0.95;       // the cut-off (the half-amplitude point) as a share of the lower rate's band
    double zeros = 16;        // the half width in zero crossings of the sinc...
    int halfTaps = 0;         // ...or, where zeros is 0, in input frames (a filter for one ratio)
    // Output instants fall between input frames: at this many fractional positions the
    // filter is tabulated, with a straight line between two of them; 0 tabulates every
    // position the two rates meet at exactly (320 for 22050 to 16000 Hz).
    int phases = 256;
    RateEdges edges = RateEdges::Hold;
    RateLength length = RateLength::WholePeriods;
};

// The filter tabulated for one pair of rates, in the precision Sample (float or
// double) it is summed in: made once, it serves any number of converters.
template <typename Sample>
class RateTable {
public:
    RateTable(std::uint32_t fromRate, std::uint32_t toRate, const RateFilter& filter);
    bool sameRate() const { return from_ == 0; }

private:
    template <typename>
    friend class RateConverter;
    // The taps for an output instant `phase` phases past an input frame.
    void makeRow(std::uint64_t phase, Sample* row) const;

    std::uint64_t from_ = 0, to_ = 0;   // the rates in their lowest terms; 0 for one rate
    RateFilter filter_;
    double cutoff_ = 0, width_ = 0;    // in input frames: the sinc's cut-off (1 = the input's band) and half width
    double kaiserPeak_ = 1;            // the Kaiser window's unscaled centre
    int reach_ = 0;                    // input frames on each side of an output instant
    std::uint64_t rows_ = 0;           // filter_.phases + 1, or the exact phases
    std::vector<Sample> table_;        // rows_ rows of 2 * reach_ taps; none where exact phases are too many
};

// Frames of `channels` interleaved samples at one rate into another. The output lags
// the input by the filter's reach until finish(); the same rate is frame for frame.
template <typename Sample>
class RateConverter {
public:
    RateConverter(std::uint32_t fromRate, std::uint32_t toRate, int channels, const RateFilter& filter);
    RateConverter(std::shared_ptr<const RateTable<Sample>> table, int channels);
    // Takes `count` frames; what is ready is appended to `out`.
    void feed(const Sample* frames, std::size_t count, std::vector<Sample>& out);
    // The rest, the edges standing in for what would have followed.
    void finish(std::vector<Sample>& out);

private:
    void emit(std::uint64_t upTo, std::vector<Sample>& out);

    std::shared_ptr<const RateTable<Sample>> table_;
    int channels_;
    std::vector<Sample> row_;          // a row made for one output where none is tabulated
    std::vector<Sample> edge_;         // the frames an output at the input's edges weighs
    std::vector<Sample> frames_;       // input from frame base_ on
    std::uint64_t base_ = 0, received_ = 0, made_ = 0;
    std::vector<Sample> first_, last_;   // the input's first and latest frame
};

extern template class RateTable<float>;
extern template class RateTable<double>;
extern template class RateConverter<float>;
extern template class RateConverter<double>;

// A whole mono sound at one rate into another.
template <typename Sample>
std::vector<Sample> convertRate(const std::vector<Sample>& in, std::shared_ptr<const RateTable<Sample>> table) {
    RateConverter<Sample> converter(std::move(table), 1);
    std::vector<Sample> out;
    converter.feed(in.data(), in.size(), out);
    converter.finish(out);
    return out;
}

template <typename Sample>
std::vector<Sample> convertRate(const std::vector<Sample>& in, std::uint32_t fromRate, std::uint32_t toRate,
                                const RateFilter& filter) {
    return convertRate(in, std::make_shared<const RateTable<Sample>>(fromRate, toRate, filter));
}

}  // namespace formats
