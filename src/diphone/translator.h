// Grapheme-to-phoneme translator: Brazilian Portuguese text in code page 1252 (the
// Portuguese DOS code page's accented letters are read too) to the phonetic string
// that the diphone synthesizer speaks.
//
// It works word by word. Accented letters become a base letter followed by an accent
// mark (' acute, ` grave, ^ circumflex, ~ tilde, " diaeresis); a word may be replaced
// from the exception list; the stressed vowel is upper-cased when the written word
// carries no accent; then the context rules of the rule file rewrite each letter or
// letter group into one phonetic unit. Words of consonants only, and punctuation, are
// spelled from character recordings.
//
// The phonetic string is a run of word groups "[" unit "/" unit ... "]":
//   a e i o u       vowels; A E I O U stressed (their segment plays at full length)
//   ^ ~ after one   closed / nasal quality        w y   glides
//   b c d f g j k l m n p q r s t v x z  consonants; dj nh rr ks tch  one unit each
//   _c              the recording of character c ("_," "_." "_:" "_;" alone: pauses)
//   space           ends a segment (a syllable) without a pause between words
// A rule's output is one unit; a character no rule covers gives " /_" + the
// character upper-cased; a spelled character gives "[ /_" c "]".
//
// A translator's state: the rule table (64 chains, one per first focus character from
// ' ' to '_') and the sorted exception list. One thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace diphone {

// Limits of the rule and exception files.
constexpr std::size_t maxLineLength = 255;     // longer lines are read up to here
constexpr std::size_t maxContextLength = 5;    // left and right contexts, focus
constexpr std::size_t maxOutputLength = 11;
constexpr std::size_t maxExceptions = 15000;   // pairs read; the rest of the file is ignored
constexpr std::size_t maxWordLength = 255;     // a longer run of word characters is cut into words
constexpr char unmappedMark = '\x01';          // stands for a character the translator cannot read

struct TranslatorTables;   // the rule chains and the sorted exception list

// One translator: its rule table and exception list, filled by the loaders and read by
// translateText. The diphone synthesizer holds the one it speaks with.
class Translator {
public:
    Translator();
    ~Translator();
    Translator(Translator&&) noexcept;
    Translator& operator=(Translator&&) noexcept;

    // Rule file, one rule a line: left "(" focus ")" right "=" output "|" comment.
    // Besides the letter classes, a "!" in the right context asks that the focus begin
    // with the word's stressed vowel (it moves nothing). Starts from an empty rule
    // table and an empty exception list. False when the file cannot be opened (the
    // tables are then empty).
    bool loadRules(const std::string& path);
    // The same from the text of a rule file.
    void loadRulesText(std::string_view text);

    // Exception file, one pair a line: word "=" replacement "|" comment. Starts from an
    // empty list. False when the file cannot be opened.
    bool loadExceptions(const std::string& path);
    void loadExceptionsText(std::string_view text);

    // Empties the rule table.
    void freeRules();

    // The phonetic string for a text.
    std::string translateText(const std::string& text) const;

    // Number of rules and exceptions held (for the tools that check the files).
    std::size_t ruleCount() const;
    std::size_t exceptionCount() const;

private:
    std::unique_ptr<TranslatorTables> tables_;
};

// The steps of translateText, for callers that show or check one of them.

// Accented letters to letter + mark, 'ç' to "ss", w/y beside a letter to u/i, the
// apostrophe after d dropped, unreadable characters to " \x01 ".
std::string preTranslate(const std::string& text);

// Upper-cases the stressed vowel of a lower-case word written without accent, as
// found from its ending; every word of two or more syllables gets one. `accented`
// and `vowels` describe the word as it was read; a word that already holds an
// upper-case vowel (an exception's choice) is left as it is.
void markStress(std::string& word, bool accented, int vowels);

}  // namespace diphone
