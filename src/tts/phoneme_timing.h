// Phoneme timing and pitch: the phoneme list becomes the lines the synthesizer
// reads, one per phoneme with its duration in milliseconds and, for three phonemes
// of each word, a pitch target (start of the word, stressed phoneme, end of the
// word) from the word's intonation pattern. The stressed syllable is lengthened,
// long words are shortened before the stress, and a short filler goes between two
// phonemes the voice has no diphone for.
#pragma once

#include <string>
#include <vector>

namespace tts {

std::vector<std::string> timePhonemes(const std::vector<std::string>& phonemes, double pitchFactor, double durationFactor);
int phonemeDuration(const std::string& name);

}  // namespace tts
