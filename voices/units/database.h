// The diphone database on disk, two files per speed: NAME.IND, the index records
// the synthesizer reads (diphone/unit_index.h), and NAME.DIF, the raw 11025 Hz 8-bit
// unsigned mono samples of every unit, one after the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diphone/unit_index.h"

namespace unitbuilder {

struct Unit {
    std::string name;
    std::vector<std::uint8_t> samples;
};

// Plain rounding onto the 8-bit scale around 128, no dither, so silence stays
// exactly 128; `gain` takes the engine's 16-bit scale to 8-bit steps.
std::vector<std::uint8_t> quantise(const std::vector<double>& samples, double gain);

// Writes DIR/NAME.IND and DIR/NAME.DIF (beside the targets first, then renamed, so
// an interrupted build leaves no half database). The units are sorted here; a
// name longer than 8 characters, or a unit of no or of more than 65535 samples, is
// an error.
bool writeDatabase(const std::string& dir, const std::string& name, std::vector<Unit> units, std::string& error);

// Reads an index file whole.
bool readIndex(const std::string& path, std::vector<diphone::IndexRecord>& records, std::string& error);

}  // namespace unitbuilder
