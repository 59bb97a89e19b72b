// Shortening mono speech by dropping every other pitch period: the stretch from one
// peak to the next is left out and the following one kept, so speech runs about
// twice as fast at the same pitch. 16-bit sound becomes 8-bit unsigned first.
#pragma once

#include <cstdint>

namespace audio {

// Works in place on `n` bytes of `bits`-bit mono samples at `rate`; returns the new
// byte count. Every search stays inside the block.
std::uint32_t cutSpeechBlock(std::uint8_t* samples, std::uint32_t n, int bits, std::uint32_t rate);

}  // namespace audio
