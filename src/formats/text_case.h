// Letter case in code page 1252 text. upperAscii changes plain Latin letters (a..z)
// only: what key comparisons, hot-key letters and rule contexts need. upperCp1252 and
// lowerCp1252 change every letter the code page has in both cases (accented letters,
// s and z caron, oe, y diaeresis): what file names and the engine's word tables need.
#pragma once

#include <cstdint>
#include <string>

namespace formats {

constexpr std::uint8_t upperAscii(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline std::string upperAscii(std::string text) {
    for (char& c : text) c = upperAscii(c);
    return text;
}

std::uint8_t upperCp1252(std::uint8_t c);
std::uint8_t lowerCp1252(std::uint8_t c);

}  // namespace formats
