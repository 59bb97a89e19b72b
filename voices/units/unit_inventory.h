// Which units the database holds: every name the synthesizer can look up for the
// phonetic alphabet (a syllable of any consonant or group with any vowel, plain,
// closed or nasal; a vowel with a glide; a vowel closed by a consonant; a lone
// phoneme; the nasal tail and the lone marks), together with every name that the
// rules actually ask for over a word list, which catches any combination the rules
// write that the alphabet's pattern does not foresee.
//
// Only names of at most 8 characters are kept: the index holds no longer name, and
// the synthesizer answers a longer one with its fallbacks.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace unitbuilder {

inline constexpr std::size_t kMaxName = 8;

// The names made from the alphabet, sorted.
std::vector<std::string> alphabetUnits();

struct WordListUnits {
    long words = 0;                         // words read
    std::map<std::string, long> wordsUsing; // unit name -> words that ask for it (names of at most 8)
};

// Translates every line of the word list (UTF-8) with the rule and exception files
// of `rulesDir` and counts the database units each word asks for. False with
// `error` set when a file cannot be read.
bool wordListUnits(const std::string& words, const std::string& rulesDir, WordListUnits& out, std::string& error);

}  // namespace unitbuilder
