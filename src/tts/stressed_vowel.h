// The stressed vowel of a Portuguese word from its spelling alone: a written accent
// decides; otherwise the rules of stress, applied from the end of the word (words
// ending in a, e, o, em, am and their plurals stress the syllable before the last,
// the others mostly the last; "gu" and "qu" before a vowel and the diphthongs are
// taken into account).
#pragma once

#include <string>

namespace tts {

// 1-based position of the stressed vowel letter, or 0 when the word has no vowel.
// Positions count the letters of the word as given (lower case has the same length).
int stressedVowel(const std::string& word);

}  // namespace tts
