// Speaking one phoneme string with the pt-br voice of libespeak-ng, monotone, at a
// chosen rate, keeping the engine's phoneme events: each event marks the exact
// sample where a phoneme starts, which is where units are cut.
//
// The engine keeps state between utterances, so this is meant to run once in a
// fresh process (the builder forks one per unit and speed): that is what makes
// every build give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "speech_render.h"

namespace unitbuilder {

inline constexpr int kEngineRate = 22050;

struct PhonemeEvent {
    std::string name;  // the engine's mnemonic ("k", "a", "&U~"); empty for a pause
    long sample;       // first sample of the phoneme, at kEngineRate
};

struct Rendering {
    std::vector<std::int16_t> samples;  // at kEngineRate
    std::vector<PhonemeEvent> events;   // in order; the last one is the end (name "END")
};

struct Voice {
    int wordsPerMinute = 170;
    int pitch = voicebuilder::kVoicePitch;   // with the range at 0, the only pitch
};

// Speaks `phonemes` (engine mnemonics, without the [[ ]]). False with `error` set
// when the engine cannot start, the voice is missing or nothing was produced.
bool renderPhonemes(const std::string& phonemes, const Voice& voice, Rendering& out, std::string& error);
// The same for a text in words (UTF-8), spelled and phrased by the engine itself.
bool renderText(const std::string& text, const Voice& voice, Rendering& out, std::string& error);

}  // namespace unitbuilder
