// The REGEDIT4 reader on any bytes: it must read what it can, note the rest, and
// answer lookups of what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    platform::RegistryFile file;
    if (!platform::parseRegistryText(text, file)) return 0;
    for (const platform::RegistryEntry& e : file.entries) {
        const platform::RegistryEntry* found = nullptr;
        if (e.isKey) {
            platform::findRegistryKey(file, e.root, e.path);
            platform::findRegistryValue(file, e.root, e.path, "", &found);
        }
        if (found && found->isKey) __builtin_trap();
    }
    return 0;
}
