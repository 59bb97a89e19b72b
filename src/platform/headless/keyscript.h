// Key scripts: the text form of scripted keyboard input for headless runs.
//
//   type TEXT      each character of TEXT typed as one key (UTF-8 in the file)
//   key COMBO      Enter, Esc, Tab, Space, Backspace, F1..F12, Up, Down, Left, Right,
//                  Home, End, PageUp, PageDown, Insert, Delete, Break, a letter, digit
//                  or punctuation character; prefixes Ctrl+, Alt+, Shift+ in any order
//   chord KEYS     keys pressed together and released in order (braille chords): "chord f d"
//   wait MS        the next entry comes MS virtual milliseconds after the previous one;
//                  without it an entry comes when the program next waits for a key
//   # comment
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_stroke.h"

namespace platform {

struct ScriptEntry {
    int delayMs = -1;                 // -1: when the program next waits for a key
    std::vector<KeyStroke> keys;      // one stroke, or a chord's keys
    bool chord = false;
    int line = 0;
};

// Parses a whole script. On error returns false and sets `error` to "line N: ...".
bool parseKeyScript(const std::string& text, std::vector<ScriptEntry>& entries, std::string& error);

}  // namespace platform
