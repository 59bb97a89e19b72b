#include "formats/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace formats {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Exact phases beyond this many are made for each output instead of tabulated (rates
// that meet this seldom are not the ones sounds are kept at).
constexpr std::uint64_t kMostRows = 4096;

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

// The window at u, the distance from the centre as a share of the half width; `peak`
// is the Kaiser window's unscaled value at the centre.
double windowAt(const RateFilter& f, double peak, double u) {
    if (f.window == RateWindow::Blackman)
        return std::fabs(u) >= 1 ? 0.0 : 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2 * kPi * u);
    if (std::fabs(u) > 1) return 0.0;
    return besselI0(f.kaiserBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) / peak;
}

}  // namespace

template <typename Sample>
RateTable<Sample>::RateTable(std::uint32_t fromRate, std::uint32_t toRate, const RateFilter& filter) : filter_(filter) {
    if (fromRate == toRate || fromRate == 0 || toRate == 0) return;
    const std::uint32_t common = std::gcd(fromRate, toRate);
    from_ = fromRate / common;
    to_ = toRate / common;
    cutoff_ = filter.pass * std::min(1.0, static_cast<double>(to_) / static_cast<double>(from_));
    width_ = filter.zeros > 0 ? filter.zeros / cutoff_ : std::max(filter.halfTaps, 1);
    // Every frame the window reaches, whatever the fraction an output instant falls at.
    reach_ = static_cast<int>(std::floor(width_)) + 1;
    kaiserPeak_ = besselI0(filter.kaiserBeta);
    rows_ = filter.phases > 0 ? static_cast<std::uint64_t>(filter.phases) + 1 : to_;
    if (filter.phases <= 0 && rows_ > kMostRows) return;
    const auto taps = static_cast<std::size_t>(2 * reach_);
    table_.resize(static_cast<std::size_t>(rows_) * taps);
    for (std::uint64_t phase = 0; phase < rows_; ++phase) makeRow(phase, table_.data() + phase * taps);
}

// Tap k weighs the frame reach_ - 1 - k before the output instant's (a negative count:
// after it).
template <typename Sample>
void RateTable<Sample>::makeRow(std::uint64_t phase, Sample* row) const {
    const int taps = 2 * reach_;
    const double phases = filter_.phases > 0 ? static_cast<double>(filter_.phases) : static_cast<double>(to_);
    double sum = 0;
    for (int k = 0; k < taps; ++k) {
        const double d = static_cast<double>(phase) / phases + reach_ - 1 - k;
        const double x = cutoff_ * d, u = d / width_;
        const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double weight = sinc * windowAt(filter_, kaiserPeak_, u);
        row[k] = static_cast<Sample>(weight);
        sum += weight;
    }
    for (int k = 0; k < taps; ++k) row[k] = static_cast<Sample>(row[k] / sum);   // a level stays that level
}

template <typename Sample>
RateConverter<Sample>::RateConverter(std::uint32_t fromRate, std::uint32_t toRate, int channels,
                                     const RateFilter& filter)
    : RateConverter(std::make_shared<const RateTable<Sample>>(fromRate, toRate, filter), channels) {}

template <typename Sample>
RateConverter<Sample>::RateConverter(std::shared_ptr<const RateTable<Sample>> table, int channels)
    : table_(std::move(table)),
      channels_(std::max(channels, 1)),
      first_(static_cast<std::size_t>(channels_), 0),
      last_(static_cast<std::size_t>(channels_), 0) {
    const auto taps = static_cast<std::size_t>(2 * table_->reach_);
    edge_.resize(taps * static_cast<std::size_t>(channels_));
    if (!table_->sameRate() && table_->table_.empty()) row_.resize(taps);
}

template <typename Sample>
void RateConverter<Sample>::feed(const Sample* frames, std::size_t count, std::vector<Sample>& out) {
    if (count == 0) return;
    const auto channels = static_cast<std::size_t>(channels_);
    if (received_ == 0) first_.assign(frames, frames + channels);
    last_.assign(frames + (count - 1) * channels, frames + count * channels);
    received_ += count;
    const RateTable<Sample>& f = *table_;
    if (f.sameRate()) {   // the same rate: frame for frame
        out.insert(out.end(), frames, frames + count * channels);
        made_ = received_;
        return;
    }
    frames_.insert(frames_.end(), frames, frames + count * channels);
    // Output frame j lies at input position j * from / to; it is ready once the input
    // reaches reach_ frames past it.
    const auto reach = static_cast<std::uint64_t>(f.reach_);
    if (received_ > reach) emit(std::min((received_ - 1 - reach) * f.to_ / f.from_ + 1, received_ * f.to_ / f.from_), out);
}

template <typename Sample>
void RateConverter<Sample>::finish(std::vector<Sample>& out) {
    const RateTable<Sample>& f = *table_;
    if (f.sameRate()) return;
    const std::uint64_t whole = received_ * f.to_;
    emit(f.filter_.length == RateLength::WholePeriods ? whole / f.from_ : (whole + f.from_ - 1) / f.from_, out);
}

template <typename Sample>
void RateConverter<Sample>::emit(std::uint64_t upTo, std::vector<Sample>& out) {
    if (upTo <= made_) return;
    const RateTable<Sample>& f = *table_;
    const int channels = channels_, reach = f.reach_, taps = 2 * reach, phases = f.filter_.phases;
    const std::uint64_t from = f.from_, to = f.to_;
    const bool hold = f.filter_.edges == RateEdges::Hold;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(upTo - made_) * channels);
    // Input frame i (counted from the stream's start) in channel c, the edges beyond it.
    auto input = [&](std::int64_t i, int c) -> Sample {
        if (i < 0) return hold ? first_[static_cast<std::size_t>(c)] : Sample(0);
        if (static_cast<std::uint64_t>(i) >= received_) return hold ? last_[static_cast<std::size_t>(c)] : Sample(0);
        return frames_[static_cast<std::size_t>(static_cast<std::uint64_t>(i) - base_) * channels + c];
    };
    const bool interpolated = phases > 0;
    for (; made_ < upTo; ++made_, at += channels) {
        const std::uint64_t position = made_ * from;
        const auto whole = static_cast<std::int64_t>(position / to);
        const std::uint64_t fraction = position % to;
        const Sample* r0;
        const Sample* r1 = nullptr;
        Sample t = 0;
        if (interpolated) {
            const double phase = static_cast<double>(fraction) / static_cast<double>(to) * phases;
            const int row = std::min(static_cast<int>(phase), phases - 1);
            t = static_cast<Sample>(phase - row);
            r0 = f.table_.data() + static_cast<std::size_t>(row * taps);
            r1 = r0 + taps;
        } else if (!f.table_.empty()) {
            r0 = f.table_.data() + static_cast<std::size_t>(fraction) * static_cast<std::size_t>(taps);
        } else {
            f.makeRow(fraction, row_.data());
            r0 = row_.data();
        }
        const std::int64_t firstTap = whole - reach + 1;
        // Inside the input the frames are read where they lie; at its edges they are
        // gathered with what stands beyond them.
        const Sample* x;
        if (firstTap >= static_cast<std::int64_t>(base_) && static_cast<std::uint64_t>(firstTap + taps) <= received_) {
            x = frames_.data() + static_cast<std::size_t>(firstTap - static_cast<std::int64_t>(base_)) * channels;
        } else {
            for (int k = 0; k < taps; ++k)
                for (int c = 0; c < channels; ++c) edge_[static_cast<std::size_t>(k * channels + c)] = input(firstTap + k, c);
            x = edge_.data();
        }
        for (int c = 0; c < channels; ++c, ++x) {
            Sample sum = 0;
            if (interpolated) {
                // One running sum, tap after tap.
                for (int k = 0; k < taps; ++k) sum += (r0[k] + t * (r1[k] - r0[k])) * x[k * channels];
            } else {
                // Four sums of every fourth tap, which run side by side: a long filter
                // costs a third of the time.
                Sample s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                int k = 0;
                for (; k + 4 <= taps; k += 4) {
                    s0 += r0[k] * x[k * channels];
                    s1 += r0[k + 1] * x[(k + 1) * channels];
                    s2 += r0[k + 2] * x[(k + 2) * channels];
                    s3 += r0[k + 3] * x[(k + 3) * channels];
                }
                for (; k < taps; ++k) s0 += r0[k] * x[k * channels];
                sum = (s0 + s1) + (s2 + s3);
            }
            out[at + static_cast<std::size_t>(c)] = sum;
        }
    }
    // Frames before the next output's first tap are not needed again.
    const auto keepFrom = static_cast<std::int64_t>(made_ * from / to) - reach + 1;
    if (keepFrom > static_cast<std::int64_t>(base_)) {
        const std::uint64_t drop = std::min<std::uint64_t>(static_cast<std::uint64_t>(keepFrom) - base_, received_ - base_);
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(drop * channels));
        base_ += drop;
    }
}

template class RateTable<float>;
template class RateTable<double>;
template class RateConverter<float>;
template class RateConverter<double>;

}  // namespace formats
