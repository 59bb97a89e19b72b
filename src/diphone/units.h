// The units a phonetic string asks the diphone database for, found without playing
// anything: the string is cut into segments, each segment into parts, each part into
// unit names exactly as the synthesizer does it, so that a word list can be checked
// against a database before anyone listens to it.
//
// A unit name is "$" + phonetic symbols upper-cased ("$KA", "$AYTIL", "$NN"); a
// character recording is "_" + decimal code ("_67"), a file of the letters
// directory. The database holds names of at most 8 characters.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace diphone {

constexpr std::size_t maxUnitName = 8;

// What a walk over a phonetic string asks for, in playing order: the synthesizer
// plays it, the unit lister only notes it. The walk cuts the string into segments,
// each segment into parts and each part into unit names, and follows the fallbacks
// of every unit that `play` does not find.
class UnitSink {
public:
    virtual ~UnitSink() = default;
    // A unit as a part asks for it, before any fallback.
    virtual void requested(const std::string& name, int stressMode, double factor) {
        (void)name, (void)stressMode, (void)factor;
    }
    // A unit ("$KA") or character recording ("_67") to play; false when there is none.
    virtual bool play(const std::string& name, int stressMode, double factor) = 0;
    // A missing unit of one or two characters: a burst of noise stands in for it.
    virtual void noise(const std::string& name) { (void)name; }
    // A missing unit that no fallback applies to: nothing is heard.
    virtual void nothing(const std::string& name) { (void)name; }
    // Silence, in samples: between words, after punctuation.
    virtual void silence(int samples) { (void)samples; }
};

// Walks the string; `wordPause` samples of silence go between words.
void walkPhonetic(const std::string& phonetic, UnitSink& sink, int wordPause);

// One unit as a part asks for it, before any fallback.
struct UnitRequest {
    std::string name;   // as looked up: upper case
    int stressMode;     // 2: played whole; 0 or 1: cut like an unstressed unit
    double factor;      // share of the unit's length that is played
};

// The units of every part of the string in the order they would be played
// (pauses between words and after punctuation are not units and are left out).
std::vector<UnitRequest> unitRequests(const std::string& phonetic);

// The distinct names of unitRequests, sorted.
std::vector<std::string> unitsNeeded(const std::string& phonetic);

// What the fallbacks make of the requests against one database: `exists` answers
// for unit names and character recordings alike.
struct UnitResolution {
    std::vector<std::string> played;    // names found, in playing order
    std::vector<std::string> missing;   // requests that were not found themselves
    std::vector<std::string> noise;     // names that ended in a burst of noise
    std::vector<std::string> silent;    // names that ended in nothing at all
};
UnitResolution resolveUnits(const std::string& phonetic, const std::function<bool(const std::string&)>& exists);

// Word-list coverage, shared by the kalimo tool and the unit builder: calls `word`
// with each line of a word list (UTF-8 or code page 1252) as code page 1252, blank
// lines skipped. False when the file cannot be read.
bool forEachListedWord(const std::string& path, const std::function<void(const std::string& word)>& word);
// Unit names with the number of words that need each, most needed first, then by name.
std::vector<std::pair<long, std::string>> rankByWords(const std::map<std::string, long>& wordsNeeding);

}  // namespace diphone
