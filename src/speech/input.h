// Reading the keyboard with spoken echo: single keys and edited lines.
//
// This first form reads and echoes on the screen without sound and edits at the end
// of the line only; the spoken line editor replaces it with the same contracts.
#pragma once

#include <cstdint>
#include <string>

namespace speech {

// Discards every queued key.
void flushKeys();
// Waits until speech is silent, takes one key (an extended key gives key 0 and its
// code), speaks and writes it when it is printable; no line end.
void readKeyEcho(std::uint8_t& key, std::uint8_t& extended);
// Edits a field of up to `maximum` characters at (column, row); returns the key that
// ended the edit (13, 27, 9, 10 or an extended code) and the text without trailing blanks.
std::uint8_t editLineAt(std::string& text, int column, int row, int maximum);
// Edits a line of up to 255 characters at the cursor; empty on Esc; ends the line.
void readLineSpoken(std::string& text);

}  // namespace speech
