// Helpers of the engine's tests: code page 1252 from the UTF-8 of the sources,
// data files written into a temporary folder, and seeds for the fuzz targets.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "tts/engine_lines.h"
#include "support/own_windows_directory.h"
#include "support/world.h"

namespace kalimo::testing {

inline std::string cp(const std::string& utf8) { return formats::utf8ToCp1252(utf8); }
inline std::string utf8(const std::string& cp1252) { return formats::cp1252ToUtf8(cp1252); }

// Writes `cp1252` as NAME in a fresh temporary folder and returns its path as the
// engine takes paths (code page 1252).
inline std::string writeDataFile(const std::string& name, const std::string& cp1252) {
    std::string path = makeTempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << cp1252;
    return platform::corePath(path);
}

// <build>/fuzz-seeds/tts/NAME: an input the loaders' fuzz target starts from.
inline void writeFuzzSeed(const std::string& name, const std::string& bytes) {
    std::filesystem::path dir = std::filesystem::path(KALIMO_BIN_DIR).parent_path() / "fuzz-seeds" / "tts";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

// The engine's own data folder in the build tree.
inline std::string engineDataDir() { return std::string(KALIMO_BIN_DIR) + "/../share/kalimo/tts/"; }

// Loads the engine's own five data files; false when one cannot be read.
inline bool loadEngineData(tts::FrontEnd& frontEnd) {
    std::string base = platform::corePath(engineDataDir()) + "portug";
    return frontEnd.rules.loadRuleFile(base + ".nrl") && frontEnd.rules.loadExceptionFile(base + ".exc") &&
           frontEnd.abbreviations.loadAbbreviations(base + ".abr") && frontEnd.prosody.loadProsody(base + ".pro") &&
           frontEnd.prosody.loadDiphoneList(base + ".dfn");
}

}  // namespace kalimo::testing
