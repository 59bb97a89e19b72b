// The diphone database on disk, two files per speed: NAME.IND, 15-byte records
// sorted by unit name in byte order (name length, 8 name bytes in upper case padded
// with zeros, sample count u16 LE, byte offset u32 LE), and NAME.DIF, the raw 11025
// Hz 8-bit unsigned mono samples of every unit, one after the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace unitbuilder {

inline constexpr std::size_t kRecordSize = 15;

struct Unit {
    std::string name;
    std::vector<std::uint8_t> samples;
};

struct IndexRecord {
    std::string name;
    std::uint16_t count = 0;
    std::uint32_t offset = 0;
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
bool readIndex(const std::string& path, std::vector<IndexRecord>& records, std::string& error);

}  // namespace unitbuilder
