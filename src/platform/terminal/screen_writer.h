// Terminal screen writer: the bytes that bring an ANSI terminal from what it shows to
// what a cell surface holds. Only changed cells are sent, with 24-bit colours and code
// page 1252 as UTF-8; the terminal's own cursor stands for the caret. It remembers
// what it left on the terminal (colours, cursor place and visibility) so that nothing
// is sent twice; invalidate() forgets that when the terminal's content is unknown.
#pragma once

#include <string>

#include "platform/cell_surface.h"

namespace platform {

struct TerminalCaret {
    bool visible = false;
    int column = 0, row = 0;
};

class TerminalScreenWriter {
public:
    // The terminal may show anything (start, resize, resume): the next frame clears it
    // and draws every cell.
    void invalidate();
    // Changed cells (all after invalidate) within the terminal's columns × rows, then
    // the cursor; clears the surface's change marks.
    std::string frame(CellSurface& surface, int columns, int rows, const TerminalCaret& caret);
    // Only the cursor: shown at the caret cell, or hidden.
    std::string cursor(const TerminalCaret& caret, int columns, int rows);

private:
    void moveTo(std::string& out, int column, int row);
    void hideCursor(std::string& out);

    bool full_ = true;
    bool colourKnown_ = false;
    Rgb fg_, bg_;
    int column_ = -1, row_ = -1;   // where the terminal's cursor stands, -1 unknown
    bool cursorShown_ = true;      // unknown counts as shown, so the first frame hides it
};

// The UTF-8 a terminal may show for a code page 1252 byte: control codes (C0, DEL
// and the C1 codes of the undefined bytes) become a blank, so that no cell content
// can act on the terminal.
void appendTerminalGlyph(std::string& out, std::uint8_t cp1252);

}  // namespace platform
