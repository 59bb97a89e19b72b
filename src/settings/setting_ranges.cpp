/*
 * Reads numeric settings, holds each to a range and puts a fallback in place of a value that does
 * not fit. integerProblem does the work: it reads the value, gives the number to use and returns
 * the problem, if there is one. integerSetting and serverKindSetting print that problem through
 * tellOnce, while numericSettingProblems gathers problems for its caller and prints none. The
 * ranges of the server's speed and pitch depend on the server kind, so the kind has to be read
 * before them.
 */
#include "settings/setting_ranges.h"

#include <cstdio>
#include <set>

#include "formats/codepage.h"
#include "platform/translation.h"
#include "settings/config.h"
#include "settings/config_value.h"

namespace settings {

namespace {
constexpr int desktopVoices = 5, runtimeVoices = 54, engine = 3, engineModes = 4;
// configInteger already holds a number to what an int can store, so only a value without digits
// fails this range, and it gives 0.
constexpr IntegerRange anyInteger{INT_MIN, INT_MAX, 0};

struct SynthesizerKey {
    const char* name;
    IntegerRange range;
};
// Samples at 11025 a second, pauses in milliseconds. A unit holds at most 65535
// samples; a second between words and five seconds after a mark are already far
// beyond any speech.
constexpr SynthesizerKey synthesizerKeys[] = {
    {"CORTEFON", {0, 65535, 0}},   {"SOBRAFON", {0, 65535, 0}},  {"INTERPAL", {0, 11025, 0}},
    {"PAUSAPONTO", {0, 5000, 250}}, {"PAUSAVIRG", {0, 5000, 150}}, {"PAUSADOISPONTOS", {0, 5000, 200}},
};

// Plain ASCII is valid UTF-8 too and passes unchanged; only text that is not valid UTF-8 is
// converted.
std::string shown(const std::string& text) {
    return formats::isValidUtf8(text) ? text : formats::cp1252ToUtf8(text);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What follows the number's digits, or nullopt when the value holds no digits there.
std::optional<std::string> afterNumber(const std::string& value) {
    // Steps over blanks, sign and digits just as configInteger does. The two must change together,
    // or the text reported as left over would not fit the number taken.
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    // configInteger gives 0 for both "0" and "abc"; here "0" leaves an empty rest and "abc" gives
    // nullopt, which tells them apart.
    if (i >= value.size() || !isDigit(value[i])) return std::nullopt;
    while (i < value.size() && isDigit(value[i])) ++i;
    return value.substr(i);
}

SettingProblem problemOf(const std::string& section, const std::string& key, const std::string& value,
                         std::string reason) {
    return {configValueSource(section, key), section, key, value, std::move(reason)};
}
}  // namespace

// A speed of 200 is valid for kind 4, but with no kind set the range ends at 10 and 0 is taken.
// The kind is stored in the range so that the message can name it.
IntegerRange serverSpeedRange(int kind) {
    if (kind == desktopVoices || kind == runtimeVoices || kind == engine) return {-10, 10, 0, kind};
    // The engine modes take words a minute; a kind that only falls back to them keeps
    // the rule that a speed above 10 is none.
    return kind == engineModes ? IntegerRange{0, 450, 0, kind} : IntegerRange{0, 10, 0, kind};
}

IntegerRange serverPitchRange(int kind) {
    if (kind == desktopVoices || kind == runtimeVoices) return anyInteger;   // not read
    // The engine multiplies its tune by (pitch + 11) / 11: 11 doubles it, -11 is its lowest.
    if (kind == engine) return {-11, 11, 0, kind};
    return {0, 99, 0, kind};
}

std::optional<IntegerRange> synthesizerRange(const std::string& baseKey) {
    for (const SynthesizerKey& k : synthesizerKeys)
        if (baseKey == k.name) return k.range;
    return std::nullopt;
}

const std::vector<std::string>& synthesizerNumericKeys() {
    // Filled once from the table that holds the ranges, so a key added there appears here too.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names;
        for (const SynthesizerKey& k : synthesizerKeys) names.emplace_back(k.name);
        return names;
    }();
    return keys;
}

bool isServerKind(int kind) {
    return kind == engine || kind == engineModes || kind == desktopVoices || kind == runtimeVoices;
}

std::string describe(const SettingProblem& p) {
    std::string where = shown(p.file) + ": ";
    if (!p.section.empty()) where += "[" + shown(p.section) + "]" + (p.key.empty() ? "" : " ");
    if (!p.key.empty()) where += shown(p.key) + "=" + shown(p.value);
    // Without a section the separator after the file name already stands before the reason, so no
    // second one is added.
    return where + (p.section.empty() ? "" : ": ") + p.reason;
}

void tellOnce(const SettingProblem& problem) {
    static std::set<std::string> told;
    std::string line = describe(problem);
    // The whole line is what is remembered, so a setting is told again if its value or its file
    // changes during the run.
    if (told.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
}

// With the range 1 to 5 and fallback 3, "4" gives 4, "4x" gives 4 and a problem, "7" and "abc"
// give 3 and a problem, and an empty value gives 3 with none.
std::optional<SettingProblem> integerProblem(const std::string& section, const std::string& key,
                                             IntegerRange range, int* result) {
    std::string value = readConfig(section, key);
    int taken = range.fallback;
    std::optional<SettingProblem> problem;
    if (!value.empty()) {
        std::optional<std::string> rest = afterNumber(value);
        int n = configInteger(value);
        const std::string fallback = std::to_string(range.fallback);
        // Tested before the range, as a value without digits reads as 0 and would pass wherever 0
        // is valid.
        if (!rest) {
            problem = problemOf(section, key, value, platform::tr("not a whole number; %s is taken", {fallback}));
        } else if (n < range.low || n > range.high) {
            const std::string low = std::to_string(range.low), high = std::to_string(range.high);
            problem = problemOf(section, key, value,
                                range.kind < 0 ? platform::tr("outside %s..%s; %s is taken", {low, high, fallback})
                                               : platform::tr("outside %s..%s for server kind %s; %s is taken",
                                                              {low, high, std::to_string(range.kind), fallback}));
        } else {
            taken = n;
            if (!rest->empty())
                problem = problemOf(section, key, value,
                                    platform::tr("text after the number; %s is taken", {std::to_string(n)}));
        }
    }
    if (result) *result = taken;
    return problem;
}

int integerSetting(const std::string& section, const std::string& key, IntegerRange range) {
    int n = range.fallback;
    if (auto problem = integerProblem(section, key, range, &n)) tellOnce(*problem);
    return n;
}

std::optional<SettingProblem> serverKindProblem(int* result) {
    int kind = 0;
    auto problem = integerProblem("SERVFALA", "TIPOSAPI", anyInteger, &kind);
    std::string value = readConfig("SERVFALA", "TIPOSAPI");
    // An earlier problem stands: "7x" is told for its extra text, not for its kind. The number is
    // kept as read, so 7 later gets the ranges of an unlisted kind.
    if (!problem && !value.empty() && !isServerKind(kind))
        problem = problemOf("SERVFALA", "TIPOSAPI", value,
                            platform::tr("not a server kind (3, 4, 5 or 54); it speaks as kind 4"));
    if (result) *result = kind;
    return problem;
}

int serverKindSetting() {
    int kind = 0;
    if (auto problem = serverKindProblem(&kind)) tellOnce(*problem);
    return kind;
}

std::vector<SettingProblem> numericSettingProblems() {
    std::vector<SettingProblem> problems;
    auto add = [&](std::optional<SettingProblem> p) {
        if (p) problems.push_back(std::move(*p));
    };
    add(integerProblem("TRADUTOR", "VELOCIDADE", speedRange));
    int kind = 0;
    add(serverKindProblem(&kind));
    add(integerProblem("SERVFALA", "VOZ", serverVoiceRange));
    add(integerProblem("SERVFALA", "VELOCIDADE", serverSpeedRange(kind)));
    add(integerProblem("SERVFALA", "TOM", serverPitchRange(kind)));
    for (int speed = 1; speed <= 5; ++speed)
        for (const SynthesizerKey& k : synthesizerKeys)
            add(integerProblem("SINTETIZADOR", k.name + std::to_string(speed), k.range));
    return problems;
}

}  // namespace settings
