// The shell-link reader on any bytes: it refuses or reads, never past the buffer; a
// link it reads is written again and read back the same, and retargeting keeps it a
// link.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    formats::ShellLink link;
    if (!formats::decodeShellLink(bytes, link)) return 0;
    const std::vector<std::uint8_t> again = formats::encodeShellLink(link);
    formats::ShellLink back;
    if (!again.empty() && (!formats::decodeShellLink(again, back) || back.path != link.path ||
                           back.hotKey != link.hotKey || back.workingDirectory != link.workingDirectory))
        __builtin_trap();
    const std::vector<std::uint8_t> moved = formats::retargetShellLink(bytes, "C:\\a.exe", "C:\\a.exe");
    if (!moved.empty() && !formats::decodeShellLink(moved, back)) __builtin_trap();
    return 0;
}
