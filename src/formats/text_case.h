// Upper case of plain Latin letters (a..z) in code page 1252 text: what key
// comparisons, hot-key letters and rule contexts need. Accented letters keep their
// case here; the file system's own case rule lives with the directory search.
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

}  // namespace formats
