// Writing the desktop shortcut the dialogue asked for.
#pragma once

#include <cstdint>
#include <string>

#include "formats/shell_link.h"
#include "platform/desktop.h"

namespace app {

// The kind of shortcut to write: "[KALIMO] ATALHO=LNK" a shell link, for a desktop
// shared with Windows; "ATALHO=DESKTOP" a launcher; anything else the kind this
// host's desktops start.
platform::ShortcutKind shortcutKind();

// The hot-key words the dialogue offers: modifier bits of a link's hot key in the
// high byte, for createDesktopLink to add the letter to.
constexpr std::uint16_t hotKeyWord(unsigned modifierBits) { return static_cast<std::uint16_t>(modifierBits << 8); }
constexpr std::uint16_t hotKeyControlAlt = hotKeyWord(formats::hotKeyControl | formats::hotKeyAlt);
constexpr std::uint16_t hotKeyControlShift = hotKeyWord(formats::hotKeyControl | formats::hotKeyShift);
constexpr std::uint16_t hotKeyAltShift = hotKeyWord(formats::hotKeyAlt | formats::hotKeyShift);
constexpr std::uint16_t hotKeyControlAltShift =
    hotKeyWord(formats::hotKeyControl | formats::hotKeyAlt | formats::hotKeyShift);
static_assert(hotKeyControlAlt == 0x0600 && hotKeyControlShift == 0x0300 && hotKeyAltShift == 0x0500 &&
              hotKeyControlAltShift == 0x0700);

// Hot-key word: 0 when `letter` is 0 or Enter, else the upper-case letter's code plus
// `modifiers` (already in the high byte). False when nothing was written: a name that
// is no file name of the desktop folder (the dialogue refuses those first), a desktop
// folder that cannot be made or written, a path a link cannot hold.
bool createDesktopLink(const std::string& name, const std::string& programPath, std::uint16_t modifiers,
                       std::uint8_t letter, const std::string& workingDirectory);

}  // namespace app
