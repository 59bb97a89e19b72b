#include "pho_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kmbrola {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The next blank-separated word of `rest`, empty at the end.
std::string_view nextWord(std::string_view& rest) {
    std::size_t b = 0;
    while (b < rest.size() && isBlank(rest[b])) ++b;
    std::size_t e = b;
    while (e < rest.size() && !isBlank(rest[e])) ++e;
    std::string_view word = rest.substr(b, e - b);
    rest.remove_prefix(e);
    return word;
}

bool readNumber(std::string_view word, double& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value, std::chars_format::general);
    return ec == std::errc{} && ptr == end && std::isfinite(value);
}

}  // namespace

double clampDuration(double ms) { return std::clamp(ms, 0.0, kMaxDurationMs); }

PitchTarget clampTarget(double position, double hertz) {
    return {std::clamp(position, 0.0, 100.0), std::clamp(hertz, kLowestPitch, kHighestPitch)};
}

LineKind readPhoLine(std::string_view line, Phone& phone, std::string& error) {
    if (std::size_t comment = line.find(';'); comment != std::string_view::npos) line = line.substr(0, comment);
    std::string_view rest = line;
    std::string_view name = nextWord(rest);
    if (name.empty()) return LineKind::Nothing;
    if (name == "#") return LineKind::Flush;
    if (name.size() > kMaxNameLength) {
        error = "phoneme name too long: " + std::string(name.substr(0, 20));
        return LineKind::Malformed;
    }
    phone = Phone{std::string(name), 0, {}};
    std::string_view word = nextWord(rest);
    double duration;
    if (word.empty()) {
        error = "no duration for the phoneme " + phone.name;
        return LineKind::Malformed;
    }
    if (!readNumber(word, duration)) {
        error = "the duration of " + phone.name + " is not a number";
        return LineKind::Malformed;
    }
    phone.durationMs = clampDuration(duration);
    for (;;) {
        std::string_view pos = nextWord(rest);
        if (pos.empty()) break;
        std::string_view hz = nextWord(rest);
        double p, f;
        if (hz.empty() || !readNumber(pos, p) || !readNumber(hz, f)) {
            error = "the pitch targets of " + phone.name + " are not pairs of numbers";
            return LineKind::Malformed;
        }
        if (phone.targets.size() == kMaxTargets) {
            error = "too many pitch targets for " + phone.name;
            return LineKind::Malformed;
        }
        phone.targets.push_back(clampTarget(p, f));
    }
    return LineKind::Phone;
}

}  // namespace kmbrola
