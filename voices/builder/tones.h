// Computed sounds: the two tones of a telephone key and the soft tick that marks a
// character with no name. Same 11025 Hz, 8-bit unsigned format as the speech.
#pragma once

#include <cstdint>
#include <vector>

namespace voicebuilder {

inline constexpr int kToneMilliseconds = 150;

// Two sines of equal strength, together as loud as the speech, with short
// raised-cosine edges so the key does not click; starts and ends on silence.
std::vector<std::uint8_t> dualTone(int lowHz, int highHz);

// A short, damped high blip well below the speech level.
std::vector<std::uint8_t> softTick();

}  // namespace voicebuilder
