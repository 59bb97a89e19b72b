#include "settings/setting_ranges.h"

#include <cstdio>
#include <set>

#include "formats/codepage.h"
#include "settings/config.h"
#include "settings/config_value.h"

namespace settings {

namespace {
constexpr int desktopVoices = 5, runtimeVoices = 54, engine = 3, engineModes = 4;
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

std::string shown(const std::string& text) {
    return formats::isValidUtf8(text) ? text : formats::cp1252ToUtf8(text);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What follows the number's digits, or nullopt when the value holds no digits there.
std::optional<std::string> afterNumber(const std::string& value) {
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    if (i >= value.size() || !isDigit(value[i])) return std::nullopt;
    while (i < value.size() && isDigit(value[i])) ++i;
    return value.substr(i);
}

SettingProblem problemOf(const std::string& section, const std::string& key, const std::string& value,
                         std::string reason) {
    return {configValueSource(section, key), section, key, value, std::move(reason)};
}
}  // namespace

IntegerRange serverSpeedRange(int kind) {
    if (kind == desktopVoices || kind == runtimeVoices || kind == engine) return {-10, 10, 0};
    // The engine modes take words a minute; a kind that only falls back to them keeps
    // the rule that a speed above 10 is none.
    return kind == engineModes ? IntegerRange{0, 450, 0} : IntegerRange{0, 10, 0};
}

IntegerRange serverPitchRange(int kind) {
    if (kind == desktopVoices || kind == runtimeVoices) return anyInteger;   // not read
    if (kind == engine) return {-10, 10, 0};
    return {0, 99, 0};
}

std::optional<IntegerRange> synthesizerRange(const std::string& baseKey) {
    for (const SynthesizerKey& k : synthesizerKeys)
        if (baseKey == k.name) return k.range;
    return std::nullopt;
}

const std::vector<std::string>& synthesizerNumericKeys() {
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
    return shown(p.file) + ": [" + shown(p.section) + "] " + shown(p.key) + "=" + shown(p.value) + ": " + p.reason;
}

void tellOnce(const SettingProblem& problem) {
    static std::set<std::string> told;
    std::string line = describe(problem);
    if (told.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
}

std::optional<SettingProblem> integerProblem(const std::string& section, const std::string& key,
                                             IntegerRange range, int* result) {
    std::string value = readConfig(section, key);
    int taken = range.fallback;
    std::optional<SettingProblem> problem;
    if (!value.empty()) {
        std::optional<std::string> rest = afterNumber(value);
        int n = configInteger(value);
        if (!rest) {
            problem = problemOf(section, key, value,
                                "not a whole number; " + std::to_string(range.fallback) + " is taken");
        } else if (n < range.low || n > range.high) {
            problem = problemOf(section, key, value,
                                "outside " + std::to_string(range.low) + ".." + std::to_string(range.high) + "; " +
                                    std::to_string(range.fallback) + " is taken");
        } else {
            taken = n;
            if (!rest->empty())
                problem = problemOf(section, key, value,
                                    "text after the number; " + std::to_string(n) + " is taken");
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
    if (!problem && !value.empty() && !isServerKind(kind))
        problem = problemOf("SERVFALA", "TIPOSAPI", value,
                            "not a server kind (3, 4, 5 or 54); it speaks as kind 4");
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
