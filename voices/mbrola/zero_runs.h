// Dropouts: a run of exact zeros inside voiced sound. A voice that falls to digital
// silence for a few milliseconds between a vowel and the consonant after it is heard as
// a click or a stutter; a pause or a stop's closure is silence too, but it is not
// surrounded by voice on both sides. Header-only, so the voice builder, its tests and
// the benchmarks measure the same thing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mbrolavoice {

struct ZeroRun {
    long start = -1;  // first zero sample; -1 when there is none
    long length = 0;  // samples
};

namespace zeroruns {

// Whether `s[from, from + count)` repeats itself after some period of 50 to 400 Hz:
// the normalised correlation of the stretch with itself shifted by the period.
template <class Sample>
bool periodic(const Sample* s, long from, long count, int rate, double threshold) {
    const long shortest = rate / 400, longest = std::min<long>(rate / 50, count / 3);
    for (long lag = shortest; lag <= longest; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (long i = from; i + lag < from + count; ++i) {
            const double x = s[i], y = s[i + lag];
            xy += x * y, xx += x * x, yy += y * y;
        }
        if (xx > 0 && yy > 0 && xy / std::sqrt(xx * yy) > threshold) return true;
    }
    return false;
}

template <class Sample>
double rms(const Sample* s, long from, long count) {
    double e = 0;
    for (long i = from; i < from + count; ++i) e += static_cast<double>(s[i]) * s[i];
    return count > 0 ? std::sqrt(e / static_cast<double>(count)) : 0;
}

}  // namespace zeroruns

// The first run of 1 to 25 ms of exact zeros starting in [from, to) of `s` (n samples at
// `rate`) that has voice on both sides: the 10 ms beside it no quieter than 40 dB below
// `fullScale`, the 30 ms before it periodic and the 30 ms after it at least weakly so.
// A run too near either end of `s` to be judged is left alone (the edge of a recording).
template <class Sample>
ZeroRun zeroRunInVoice(const Sample* s, long n, int rate, double fullScale, long from = 0, long to = -1) {
    if (to < 0 || to > n) to = n;
    const long shortest = rate / 1000, longest = rate * 25 / 1000, level = rate / 100, window = rate * 30 / 1000;
    const double quiet = fullScale * 0.01;
    for (long i = std::max(0L, from); i < to;) {
        if (s[i] != 0) {
            ++i;
            continue;
        }
        long end = i;
        while (end < n && s[end] == 0) ++end;
        const long length = end - i;
        if (length >= shortest && length <= longest && i >= window && end + window <= n &&
            zeroruns::rms(s, i - level, level) >= quiet && zeroruns::rms(s, end, level) >= quiet &&
            zeroruns::periodic(s, i - window, window, rate, 0.5) && zeroruns::periodic(s, end, window, rate, 0.3))
            return {i, length};
        i = end;
    }
    return {};
}

}  // namespace mbrolavoice
