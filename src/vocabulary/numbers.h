// Numbers in Brazilian Portuguese words, spoken from recorded words.
#pragma once

#include <cstdint>
#include <string>

namespace vocabulary {

// Words separated by single spaces, possibly ending in a space: 1200 -> "mil e duzentos",
// 1000000 -> "um milhão ". Text in code page 1252.
std::string numberToWords(std::uint32_t number);

// Speaks a word string from the recorded words of the synthesizer's letters
// directory, joined into images of at most 30000 samples so a number sounds as one
// piece; `feminine` gives the feminine form of the last word. Missing words are skipped.
void speakWords(const std::string& words, bool feminine);

// The recording that names one word: "_" + the word without its tilde, cut to eight
// characters ("dezessete" -> "_dezeset", so 16 and 17 differ), feminine forms for the
// last word when asked ("_uma", "_duas").
std::string wordSoundName(const std::string& word, bool feminineLast);

}  // namespace vocabulary
