// A key as a backend or a script delivers it: the virtual key, the character it types
// and the modifiers, and the names keys go by ("Ctrl+Shift+F11", "q").
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct KeyStroke {
    int virtualKey = 0;      // 0: a character without a key (an accented letter)
    int character = -1;      // code page 1252 code delivered as WM_CHAR, -1 none
    std::uint8_t modifiers = 0;
    bool release = false;    // the key let go (a terminal reports this for modifier keys only)
};

// Parses one key name such as "Ctrl+Shift+F11" or "q". False for an unknown name.
bool parseKeyCombo(const std::string& combo, KeyStroke& out);
// The strokes that typing one code page 1252 character takes.
KeyStroke strokeForCharacter(std::uint8_t character);

}  // namespace platform
