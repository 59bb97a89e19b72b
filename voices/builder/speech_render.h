// Speaking one text with the pt-br voice of libespeak-ng into 16-bit samples at the
// engine's own rate. The engine keeps state between utterances (the same word said
// twice in one process may differ by a sample), so this is meant to be called once
// in a fresh process: that is what makes every build give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voicebuilder {

inline constexpr int kEngineRate = 22050;

// The built voice's one pitch, on the engine's 0..100 scale, said with no range: the
// synthesizer's units and the recordings (numbers, letters, marks) heard between
// them must sound like one speaker, and the units join only when flat. About
// 100 Hz, the middle of the voice's own contour, and a period (110 samples at
// 11025 Hz) inside the window the player's cut-speech switch looks for.
inline constexpr int kVoicePitch = 60;

// Speaks `text` (UTF-8; [[...]] is read as phoneme mnemonics). False with `error`
// set when the engine cannot start, the voice is missing or nothing was produced.
// Starts the engine with the pt-br voice (`options`: espeak's initialisation flags).
// False with the reason in `error`, and the engine stopped again.
bool startEngine(int options, std::string& error);

// The rate the recordings of the letters directory itself are said at: a little
// slower than the engine's default, for single words and names heard out of context.
inline constexpr int kRecordingWordsPerMinute = 165;

bool renderSpeech(const std::string& text, int wordsPerMinute, std::vector<std::int16_t>& samples,
                  std::string& error);

}  // namespace voicebuilder
