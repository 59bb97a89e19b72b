// Reading one phoneme line:  NAME DURATION_MS [POSITION_% PITCH_HZ]...
// A ";" starts a comment (to the end of the line), a line whose first word is "#"
// ends the utterance, blank lines hold nothing. Numbers may have a fraction; they
// are read the same whatever the program's locale. Values beyond what a voice can
// say are brought into range rather than refused: a typo of a few zeros must not
// stall the synthesizer for hours or make it ask for gigabytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kmbrola {

inline constexpr std::size_t kMaxNameLength = 7;
inline constexpr double kMaxDurationMs = 10000;
inline constexpr double kLowestPitch = 30;
inline constexpr double kHighestPitch = 1000;
inline constexpr std::size_t kMaxTargets = 64;

struct PitchTarget {
    double position;  // percent of the phoneme's duration, 0..100
    double hertz;
};

struct Phone {
    std::string name;
    double durationMs = 0;
    std::vector<PitchTarget> targets;
};

enum class LineKind { Nothing, Phone, Flush, Malformed };

// Fills `phone` for a phoneme line; for a malformed one, `error` tells why.
LineKind readPhoLine(std::string_view line, Phone& phone, std::string& error);

// Brings a duration or a pitch target into range (also for phones built by a caller).
double clampDuration(double ms);
PitchTarget clampTarget(double position, double hertz);

}  // namespace kmbrola
