// The INI reader on any bytes: whatever the encoding it takes them for, the text it
// gives is code page 1252 without a byte lost to a mark, and a key it finds is a
// value of that text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string encoding;
    std::size_t lacking = 0;
    const std::string text = formats::iniText(bytes, encoding, lacking);
    if (encoding.empty() && text != bytes) __builtin_trap();
    std::string value;
    for (const char* key : {"VOZ", "PGMKALIMO", ""})
        if (formats::findIniValue(text, "KALIMO", key, value) && text.find(value) == std::string::npos) __builtin_trap();
    return 0;
}
