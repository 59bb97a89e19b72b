// Writing a recording as a RIFF WAV file with the canonical 44-byte header
// (11025 Hz, 8-bit, mono) and the samples directly behind it. Some readers skip
// exactly 44 bytes whatever the header says, so no other chunk may appear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voicebuilder {

// The 44 header bytes for `dataLength` sample bytes.
std::vector<std::uint8_t> canonicalHeader(std::uint32_t dataLength);

// Writes beside the target first and renames, so an interrupted build never leaves
// a truncated file that looks complete.
// Writes the bytes through "PATH.part" renamed over PATH, so a cut build never leaves
// half a file behind. False with the reason in `error`.
bool writeFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

bool writeWavFile(const std::string& path, const std::vector<std::uint8_t>& samples, std::string& error);

}  // namespace voicebuilder
