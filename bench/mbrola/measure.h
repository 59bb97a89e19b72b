// Measuring synthesized speech: the pitch of a stretch by autocorrelation and the
// largest step between neighbouring samples. Shared by the quality benchmark and the
// synthesizer's tests, so both judge the sound the same way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace measure {

// The pitch in Hz of the `window` samples centred on `centre`, or 0 when the stretch
// is not clearly periodic (the best normalised correlation is under `voicing`).
inline double pitchAt(const std::vector<std::int16_t>& s, std::size_t centre, int rate, std::size_t window = 640,
                      double voicing = 0.6) {
    if (centre < window / 2 || centre + window / 2 > s.size()) return 0;
    const std::size_t from = centre - window / 2;
    const int shortest = rate / 500, longest = rate / 50;
    std::vector<double> c(static_cast<std::size_t>(longest) + 2, 0.0);
    double best = 0;
    int bestLag = 0;
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = from; i + static_cast<std::size_t>(lag) < from + window; ++i) {
            double x = s[i], y = s[i + static_cast<std::size_t>(lag)];
            xy += x * y, xx += x * x, yy += y * y;
        }
        double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (lag >= 0 && static_cast<std::size_t>(lag) < c.size()) c[static_cast<std::size_t>(lag)] = r;
        if (lag >= shortest && lag <= longest && r > best) best = r, bestLag = lag;
    }
    if (best < voicing || bestLag == 0) return 0;
    // Prefer the shortest lag nearly as strong (the period, not a multiple of it).
    for (int div = 4; div >= 2; --div) {
        int centre = static_cast<int>(std::lround(static_cast<double>(bestLag) / div)), l = 0;
        for (int k = std::max(shortest, centre - 3); k <= centre + 3; ++k)
            if (l == 0 || c[static_cast<std::size_t>(k)] > c[static_cast<std::size_t>(l)]) l = k;
        if (l >= shortest && c[static_cast<std::size_t>(l)] > 0.85 * best) {
            bestLag = l;
            break;
        }
    }
    // Parabolic refinement between the neighbouring lags.
    double a = c[static_cast<std::size_t>(bestLag) - 1], b = c[static_cast<std::size_t>(bestLag)],
           d = c[static_cast<std::size_t>(bestLag) + 1];
    double shift = a - 2 * b + d < 0 ? 0.5 * (a - d) / (a - 2 * b + d) : 0;
    return rate / (bestLag + shift);
}

// The largest |s[n] - s[n-1]| for n in [from, to).
inline int largestStep(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int step = 0;
    for (std::size_t n = std::max<std::size_t>(from, 1); n < to && n < s.size(); ++n)
        step = std::max(step, std::abs(s[n] - s[n - 1]));
    return step;
}

inline double rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double e = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i, ++n) e += static_cast<double>(s[i]) * s[i];
    return n ? std::sqrt(e / n) : 0;
}

}  // namespace measure
