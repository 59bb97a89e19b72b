// Terminal key parser: the bytes a terminal sends for keys (xterm, VT220 and Linux
// console conventions) turned into key strokes: the virtual key, the modifiers and
// the code page 1252 character, as a keyboard with key-down messages gives them.
//
// Pure: no tty and no clock. The caller feeds bytes as they are read and calls
// flush() when no byte has come for the escape delay: that alone tells a lone Esc
// from the start of a sequence. Sequences it does not know are dropped whole; their
// bytes never come out as characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_stroke.h"

namespace platform {

class TerminalKeyParser {
public:
    // The terminal's own erase character (its VERASE) is Backspace; the other of DEL
    // (0x7f) and BS (0x08) is Ctrl+Backspace, as xterm sends the pair. An erase
    // character that is neither leaves both as Backspace.
    void setEraseCharacter(std::uint8_t erase) { erase_ = erase; }

    // Appends the strokes completed by these bytes; an unfinished sequence waits.
    void feed(const char* bytes, std::size_t count, std::vector<KeyStroke>& out);
    // The escape delay passed: a waiting lone Esc (or Alt+[ / Alt+O) is a key;
    // any other unfinished sequence is dropped.
    void flush(std::vector<KeyStroke>& out);
    // True while bytes wait for more (flush after the escape delay).
    bool pending() const { return !buffer_.empty() || skipping_ || pasting_; }

    // Bracketed paste: the terminal marks a paste with these "CSI n ~" numbers.
    static constexpr int pasteStart = 200, pasteEnd = 201;

private:
    std::size_t parseAt(std::size_t pos, std::vector<KeyStroke>& out);
    std::size_t parseCsi(std::size_t pos, std::size_t prefix, std::uint8_t extraModifiers, std::vector<KeyStroke>& out);
    std::size_t parseSs3(std::size_t pos, std::size_t prefix, std::uint8_t extraModifiers, std::vector<KeyStroke>& out);
    std::size_t parseUtf8(std::size_t pos, bool alt, std::vector<KeyStroke>& out);

    std::string buffer_;
    std::uint8_t erase_ = 0x7f;
    bool skipping_ = false;   // inside an over-long control sequence: drop up to its final byte
    bool pasting_ = false;    // between the marks of a paste
    bool pasteCut_ = false;   // the paste's first line has ended: the rest is dropped
};

// True when the stroke reaches the window as a system key (WM_SYSKEYDOWN): Alt
// without Ctrl, and F10 without Ctrl.
bool isSystemKeyStroke(const KeyStroke& key);

}  // namespace platform
