// The REGEDIT4 reader on any bytes: it must read what it can, note the rest, and
// answer lookups of what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    formats::RegistryFile file;
    if (!formats::parseRegistryText(text, file)) return 0;
    for (const formats::RegistryEntry& e : file.entries) {
        const formats::RegistryEntry* found = nullptr;
        if (e.isKey) {
            formats::findRegistryKey(file, e.root, e.path);
            formats::findRegistryValue(file, e.root, e.path, "", &found);
        }
        if (found && found->isKey) __builtin_trap();
    }
    return 0;
}
