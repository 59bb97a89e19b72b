#include "audio/cut_speech.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace audio {

namespace {
// The position of the largest sample in a..b (inclusive, cut to the block), the
// earliest on ties.
std::int64_t peak(const std::uint8_t* s, std::int64_t n, std::int64_t a, std::int64_t b) {
    b = std::min(b, n - 1);
    if (a > b) return std::min(a, n - 1);
    std::int64_t best = a;
    for (std::int64_t i = a + 1; i <= b; ++i)
        if (s[i] > s[best]) best = i;
    return best;
}
}  // namespace

std::uint32_t cutSpeechBlock(std::uint8_t* samples, std::uint32_t count, int bits, std::uint32_t rate) {
    std::int64_t n = count;
    if (bits == 16) {
        n /= 2;
        for (std::int64_t i = 0; i < n; ++i) samples[i] = static_cast<std::uint8_t>(samples[2 * i + 1] ^ 0x80);
    }
    if (n < 1000) return static_cast<std::uint32_t>(n);
    const bool base = rate == 11025;
    const std::int64_t start = base ? 200 : 800, period = base ? 80 : 320, window = base ? 50 : 200;

    std::int64_t p = peak(samples, n, start, start + period + window);
    std::int64_t r = p, w = p;
    while (r < n - 2 * (period + window)) {
        std::int64_t p1 = peak(samples, n, r + period, r + period + window);
        std::int64_t p2 = peak(samples, n, p1 + period, p1 + period + window);
        std::int64_t length = p2 - p1 + 1;
        std::memmove(samples + w, samples + p1, static_cast<std::size_t>(length));
        w += length;
        r = p2;
    }
    // Run on until the sound that stood at the write position reaches the silence level.
    while (r < n && std::abs(static_cast<int>(samples[w]) - 128) > 20) {
        samples[w] = samples[r];
        ++w;
        ++r;
    }
    return static_cast<std::uint32_t>(w);
}

}  // namespace audio
