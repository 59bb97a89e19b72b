// Writing the desktop shortcut the dialogue asked for.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Hot-key word: 0 when `letter` is 0 or 13, else the upper-case letter's code plus
// `modifiers` (already in the high byte). A name that would leave the desktop folder
// is refused with a beep; every other failure writes nothing and says nothing.
void createDesktopLink(const std::string& name, const std::string& programPath, std::uint16_t modifiers,
                       std::uint8_t letter, const std::string& workingDirectory);

}  // namespace app
