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
#include <string>
#include <vector>

namespace diphone {

constexpr std::size_t maxUnitName = 8;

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

}  // namespace diphone
