// Writing the desktop shortcut the dialogue asked for.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop.h"

namespace app {

// The kind of shortcut to write: "[KALIMO] ATALHO=LNK" a shell link, for a desktop
// shared with Windows; "ATALHO=DESKTOP" a launcher; anything else the kind this
// host's desktops start.
platform::ShortcutKind shortcutKind();

// Hot-key word: 0 when `letter` is 0 or 13, else the upper-case letter's code plus
// `modifiers` (already in the high byte). False when nothing was written: a name that
// is no file name of the desktop folder (the dialogue refuses those first), a desktop
// folder that cannot be made or written, a path a link cannot hold.
bool createDesktopLink(const std::string& name, const std::string& programPath, std::uint16_t modifiers,
                       std::uint8_t letter, const std::string& workingDirectory);

}  // namespace app
