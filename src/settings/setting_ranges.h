// The valid values of the numeric settings, and what is taken in place of one that is
// not. A value out of its range, or not a number, is never used as it stands: a pause
// of minus 150 ms or a word gap of two thousand million samples would stall the
// speech for good or fill a disk with one sentence. Each such value is told once on
// standard error, naming the file, the section and the key, and the value taken.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace settings {

struct IntegerRange {
    int low, high;   // the valid values
    int fallback;    // what a value outside them, or not a number, gives
    int kind = -1;   // the server kind whose range this is, told with it; -1 for none
};

// [TRADUTOR] VELOCIDADE: the speed of the recorded and diphone speech.
constexpr IntegerRange speedRange{1, 5, 3};
// [SERVFALA] VOZ: a voice's number (0 and 1 are the first); only the server knows its count.
constexpr IntegerRange serverVoiceRange{0, INT_MAX, 0};
// [SERVFALA] VELOCIDADE and TOM for the server kind that reads them. The engine and
// the two voice classes take a rate from -10 to 10; the engine modes take words a
// minute and a pitch to 99. Any other kind (none set among them) opens the engine
// modes, but a speed above 10 is none for it, as for every kind but the engine modes.
IntegerRange serverSpeedRange(int kind);
IntegerRange serverPitchRange(int kind);
// A key of [SINTETIZADOR] that holds a number, by its name without the speed's digit;
// nullopt for the keys that hold text or a switch.
std::optional<IntegerRange> synthesizerRange(const std::string& baseKey);
// The numeric keys of [SINTETIZADOR], without the speed's digit.
const std::vector<std::string>& synthesizerNumericKeys();

// The server kinds [SERVFALA] TIPOSAPI names; any other number speaks as kind 4.
bool isServerKind(int kind);

struct SettingProblem {
    std::string file;      // the copy the value comes from
    std::string section, key, value;   // an empty key: the section; an empty section too: the file
    std::string reason;    // what is wrong, and what is taken instead
};
// "FILE: [SECTION] KEY=VALUE: REASON" ("FILE: [SECTION]: REASON", "FILE: REASON"), in UTF-8.
std::string describe(const SettingProblem& problem);
// Writes the description on standard error, once a run for each.
void tellOnce(const SettingProblem& problem);

// The problem of [section] key read as a number in `range`, if it has one; `result`
// gets the number taken. An absent or empty key is no problem: it gives the fallback.
// A number with text after it is taken (numbers in values end at the first other
// character) and told.
std::optional<SettingProblem> integerProblem(const std::string& section, const std::string& key,
                                             IntegerRange range, int* result = nullptr);
// The number taken for [section] key, a problem told once on standard error.
int integerSetting(const std::string& section, const std::string& key, IntegerRange range);

// [SERVFALA] TIPOSAPI as written (0 when absent); an unknown kind is told, and kept.
std::optional<SettingProblem> serverKindProblem(int* result = nullptr);
int serverKindSetting();

// Every problem of the numeric settings in force: the speed, the server's kind, voice
// number, speed and pitch, and each numeric key of the five speeds.
std::vector<SettingProblem> numericSettingProblems();

}  // namespace settings
