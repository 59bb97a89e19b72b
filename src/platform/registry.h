// Reading the registry: open a key, ask one value's type and bytes, close the key.
// Roots, value types and result codes keep their Windows numbers.
//
// Here the registry is the REGEDIT4 files (NAME.reg) of the settings folders: the
// Windows directory's first, then the folders searched after it, down to the
// installation's own, which is always read last. A value comes from the first file
// that names it, so a user's own file does not hide what the installation registers;
// a file that deletes a key or a value ("[-KEY]", "NAME"=-) hides it from the files
// after it. Key and value names compare without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "formats/registry_file.h"

namespace platform {

using RegistryKey = formats::RegistryKey;   // a root, or an open key; 0 = none

constexpr long registrySuccess = 0;
constexpr long registryNotFound = 2;
constexpr long registryMoreData = 234;

// `subKey` is a path of names joined by '\'.
long openRegistryKey(RegistryKey root, const std::string& subKey, RegistryKey& key);
// With `data` null only the type and the size are told. Otherwise at most *size bytes
// are copied; a value that does not fit gives registryMoreData with *size set to its
// size. A text value's size counts its terminating zero.
long queryRegistryValue(RegistryKey key, const std::string& valueName, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size);
void closeRegistryKey(RegistryKey key);

}  // namespace platform
