// Turning the engine's 16-bit, 22050 Hz speech into the player's format: 11025 Hz,
// 8-bit unsigned, mono, with silence exactly 128. Every recording is brought to
// one loudness (that of its loudest 10 ms) under one peak ceiling, so that names,
// numbers and announcements sound equally loud next to each other and none clips;
// and the silence the engine leaves around a word is cut away (a few milliseconds
// stay, so joined words do not run into each other).
#pragma once

#include <cstdint>
#include <vector>

namespace voicebuilder {

inline constexpr int kRecordingRate = 11025;
// Highest peak of any recording, in 8-bit steps from the centre: about -1 dB of
// full scale.
inline constexpr int kPeakLevel = 113;
// Loudness: the RMS of the loudest 10 ms, in the same steps. Open vowels reach it
// well below the peak ceiling; close vowels, whose pulses are peakier, stop at the
// ceiling a little under it, about 2 dB at most.
inline constexpr double kLoudnessLevel = 38.0;

// The RMS of the loudest 10 ms (every window position counts), in the units of the
// samples: the loudness both the recordings and the diphone units are brought to.
double loudestWindow(const std::vector<double>& samples);

// Halves the rate through a low-pass filter that removes what would alias.
std::vector<double> halveRate(const std::vector<std::int16_t>& in);

// Normalises, trims, fades the cut edges, gates near-silence to exact silence and
// quantises (plain rounding, no dither). Empty when the input holds no sound.
std::vector<std::uint8_t> toRecording(const std::vector<double>& samples);

}  // namespace voicebuilder
