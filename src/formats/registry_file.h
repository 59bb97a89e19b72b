// The REGEDIT4 text format, as the registry editor writes it: key headers and the
// values under them, read a line at a time, every line that cannot be read noted and
// passed over, so one bad line costs that line and nothing else. Roots and value
// types keep their Windows numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

using RegistryKey = std::uintptr_t;   // a root (or, to the registry reader, an open key); 0 = none
constexpr RegistryKey registryClassesRoot = 0x80000000;
constexpr RegistryKey registryCurrentUser = 0x80000001;
constexpr RegistryKey registryLocalMachine = 0x80000002;
constexpr RegistryKey registryUsers = 0x80000003;
constexpr RegistryKey registryCurrentConfig = 0x80000005;

constexpr std::uint32_t registryNone = 0;
constexpr std::uint32_t registryString = 1;         // zero-terminated text
constexpr std::uint32_t registryExpandString = 2;
constexpr std::uint32_t registryBinary = 3;
constexpr std::uint32_t registryDword = 4;          // 32 bits, little-endian
constexpr std::uint32_t registryMultiString = 7;

// What one file says, in its order: key headers ([ROOT\PATH], [-ROOT\PATH] deletes the
// key with everything under it) and the values after each (@ is the key's default
// value; "NAME"="text" with \\ and \" escaped, dword:HEX, hex:BYTES, hex(TYPE):BYTES,
// a line ending in '\' continuing on the next; "NAME"=- deletes the value).
struct RegistryEntry {
    bool isKey = false;
    bool deleted = false;
    RegistryKey root = 0;          // key headers
    std::string path;              // key headers: names joined by '\', no '\' at either end
    std::string name;              // values: "" for the default value
    std::uint32_t type = registryNone;
    std::vector<std::uint8_t> data;
};

struct RegistryFile {
    std::vector<RegistryEntry> entries;
    // Lines that could not be read ("line N: what"); the rest of the file still counts.
    std::vector<std::string> problems;
};

// False (and nothing read) when the text does not begin with the line "REGEDIT4".
bool parseRegistryText(const std::string& text, RegistryFile& out);

// What a file says of a key or a value: nothing, that it exists (for a value: `found`
// holds it), or that it was deleted.
enum class RegistryAnswer { silent, present, deleted };
RegistryAnswer findRegistryKey(const RegistryFile& file, RegistryKey root, const std::string& path);
RegistryAnswer findRegistryValue(const RegistryFile& file, RegistryKey root, const std::string& path,
                                 const std::string& valueName, const RegistryEntry** found);

}  // namespace formats
