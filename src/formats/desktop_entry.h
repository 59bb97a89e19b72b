// Freedesktop launchers (.desktop files): the text that starts a program from the
// desktop, every value escaped by the desktop-entry rules. Texts are host text (UTF-8,
// or bytes that are not, which are written escaped or refused).
#pragma once

#include <cstdint>
#include <string>

namespace formats {

// The text of a freedesktop launcher, the one place its keys are written:
// Type=Application, Name, Exec, Path when there is a working directory (`folder` not
// empty), and the hot key as X-KDE-Shortcuts, each value escaped by the desktop-entry
// rules. Exec is the program's path in quotes when no character of it needs an escape
// there; any other path (or a working directory that is not UTF-8) is started through
// the standard shell with a fixed script that takes the paths in base64, since
// desktops read no other form of them alike. No character of a path can change the
// command either way. Empty when the name or the program is empty, or when a text
// holds a control character (C0, DEL, C1), which no key may carry.
std::string desktopEntryText(const std::string& name, const std::string& program, const std::string& folder,
                             std::uint16_t hotKey);

// Whether host text has a control character (C0, DEL, or C1 written in UTF-8): no key
// of a launcher may carry one.
bool hasControlCharacter(const std::string& host);

// The hot key as a desktop shortcut text, e.g. 0x0751 -> "Ctrl+Alt+Shift+Q"; empty
// for 0 or a key without a name.
std::string hotKeyText(std::uint16_t hotKey);

}  // namespace formats
