// libFuzzer target: the compiled message catalog reader on arbitrary bytes. Any read
// outside the input is an error the sanitizers report; a catalog it accepts holds no
// empty original or translation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/message_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    formats::MessageCatalog catalog;
    if (formats::parseMessageCatalog(bytes, catalog)) {
        for (const auto& [original, translation] : catalog)
            if (original.empty() || translation.empty()) __builtin_trap();
    } else if (!catalog.empty()) {
        __builtin_trap();
    }
    return 0;
}
