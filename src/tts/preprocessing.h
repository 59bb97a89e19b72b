// Text preprocessing: before words are tagged and phonetized, numbers become
// Portuguese words (cardinals, ordinals, decimals, negatives, digit strings with
// dashes), words of consonants only are spelled, abbreviations from the
// abbreviation file are expanded and every other symbol gets its spoken name.
// Sums of money, clock times, dates, "nº" and units after a number are read as the
// phrases a reader says (preprocessing_measures.h). What is left holds only words,
// blanks and the punctuation that shapes intonation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tts {

constexpr std::size_t maxAbbreviations = 2000;

// The abbreviations of one engine, from its abbreviation file.
class Abbreviations {
public:
    // Empties the table and reads an abbreviation file (lines "KEY=expansion", ";"
    // comments). False only when the file cannot be opened; a file with more entries
    // than the table holds is refused too, with a message naming the line.
    bool loadAbbreviations(const std::string& fileName);
    // The same from text in memory (tests, fuzzing). `source` names it in a message.
    bool loadAbbreviationsText(const std::string& text, const std::string& source);
    std::size_t abbreviationCount() const;
    std::string findAbbreviation(const std::string& word) const;

private:
    struct Abbreviation {
        std::string key, expansion;
    };
    std::vector<Abbreviation> entries_;
};

std::string preprocessText(const std::string& text, const Abbreviations& abbreviations);
std::string cardinalWords(std::uint64_t value);
std::string ordinalWords(char gender, std::uint64_t value);   // gender 'm' or 'f'
std::string symbolName(char c);

// Letters as the preprocessing, the tagging and the prosody see them.
bool isTextLetter(char c);

}  // namespace tts
