// Reading the keyboard for a user who listens: single keys echoed by their recorded
// sound, and the spoken line editor, the one text field of the library.
//
// The editor edits a fixed-length field in place on the screen, scrolls it within
// the row, keeps a selection made with Shift (shown on background colour 8) and
// the clipboard, and reads the field back word by word, letter by letter, whole or
// as telephone tones. Every key first silences whatever is still being said.
//
// Keys are the console's bytes: 0 followed by a code for a key without a character.
// The bytes 222 and 223 are the editor's own and are never inserted or echoed.
#pragma once

#include <cstdint>
#include <string>

namespace speech {

// Waits for a key, stops speech, speaks the byte and returns it. For a key without a
// character this is its 0; the code stays queued.
std::uint8_t readKeySpoken();
// Discards every queued key.
void flushKeys();
// Waits until speech is silent, takes one key (a key without a character gives key 0
// and its code; a character typed with AltGr gives that character), speaks and
// writes it when it is printable; no line end. F8 says the time and waits again.
void readKeyEcho(std::uint8_t& key, std::uint8_t& extended);
// Edits a field of up to `maximum` characters (at most 2048) starting with `text`,
// at the 1-based screen position (column, row). Returns the key that ended the edit:
// 13 Enter, 27 Esc, 9 Tab, 10 Ctrl+Enter, 104 Alt+F1, 102 Ctrl+F9, or the code of a
// key without a character that the editor has no use for. `text` becomes the field
// without its trailing blanks. The cursor starts on the first character, or after the
// text when `cursorAtEnd` (a field given back to finish what was typed).
std::uint8_t editLineAt(std::string& text, int column, int row, int maximum, bool cursorAtEnd = false);
// Edits a line of up to 255 characters at the cursor; empty (and blanked on the
// screen) on Esc; ends the line.
void readLineSpoken(std::string& text);

}  // namespace speech
