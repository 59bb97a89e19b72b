// The diphone database's index format: 15-byte records sorted by unit name in byte
// order (name length, 8 name bytes in upper case padded with zeros, sample count
// u16 little-endian, byte offset into the .DIF file u32 little-endian). The
// synthesizer reads it; the unit builder writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace diphone {

constexpr std::size_t indexRecordSize = 15;
constexpr std::size_t indexNameLength = 8;

struct IndexRecord {
    std::string name;   // upper case, at most 8 characters
    std::uint16_t samples = 0;
    std::uint32_t offset = 0;
};

// Every whole record of the bytes; a short tail is ignored. A stated name length past
// 8 is read as 8.
std::vector<IndexRecord> decodeIndex(const std::vector<std::uint8_t>& bytes);

// Appends one record; the name must be 1 to 8 characters.
void encodeIndexRecord(const IndexRecord& record, std::vector<std::uint8_t>& out);

}  // namespace diphone
