// The settings check on any bytes as a copy of KALIMO.INI: every problem it tells
// names the file, and a problem of a key lies in a section.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/setting_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const settings::SettingProblem& p : settings::namingProblems("K.INI", bytes)) {
        if (p.file != "K.INI" || p.reason.empty() || (!p.key.empty() && p.section.empty())) __builtin_trap();
        if (settings::describe(p).rfind("K.INI: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
