#include "platform/terminal/screen_writer.h"

#include <algorithm>

#include "formats/codepage.h"

namespace platform {

namespace {
void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void appendColour(std::string& out, int selector, Rgb c) {
    out += "\x1b[";
    appendNumber(out, selector);
    out += ";2;";
    appendNumber(out, c.r);
    out += ';';
    appendNumber(out, c.g);
    out += ';';
    appendNumber(out, c.b);
    out += 'm';
}
}  // namespace

void appendTerminalGlyph(std::string& out, std::uint8_t b) {
    char32_t cp = formats::cp1252ToUnicode(b);
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) cp = ' ';
    formats::appendUtf8(out, cp);
}

void TerminalScreenWriter::invalidate() {
    full_ = true;
    colourKnown_ = false;
    column_ = row_ = -1;
    cursorShown_ = true;
}

void TerminalScreenWriter::moveTo(std::string& out, int column, int row) {
    if (column == column_ && row == row_) return;
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, column + 1);
    out += 'H';
    column_ = column;
    row_ = row;
}

void TerminalScreenWriter::hideCursor(std::string& out) {
    if (!cursorShown_) return;
    out += "\x1b[?25l";
    cursorShown_ = false;
}

std::string TerminalScreenWriter::frame(CellSurface& surface, int columns, int rows, const TerminalCaret& caret) {
    std::string out;
    if (full_) {
        hideCursor(out);
        out += "\x1b[0m\x1b[2J";
        colourKnown_ = false;
    }
    int lastColumn = std::min(surface.columns(), columns);
    int lastRow = std::min(surface.rows(), rows);
    for (int r = 0; r < lastRow; ++r) {
        for (int c = 0; c < lastColumn; ++c) {
            if (!full_ && !surface.dirty(c, r)) continue;
            hideCursor(out);   // no cursor jumping about while cells are drawn
            moveTo(out, c, r);
            const Cell& cell = surface.at(c, r);
            if (!colourKnown_ || !(cell.fg == fg_)) appendColour(out, 38, cell.fg);
            if (!colourKnown_ || !(cell.bg == bg_)) appendColour(out, 48, cell.bg);
            fg_ = cell.fg;
            bg_ = cell.bg;
            colourKnown_ = true;
            appendTerminalGlyph(out, cell.ch);
            // At the right edge the terminal's cursor stays put (autowrap is off).
            column_ = c + 1 < columns ? c + 1 : -1;
        }
    }
    surface.clearDirty();
    full_ = false;
    out += cursor(caret, columns, rows);
    return out;
}

std::string TerminalScreenWriter::cursor(const TerminalCaret& caret, int columns, int rows) {
    std::string out;
    bool show = caret.visible && caret.column >= 0 && caret.row >= 0 && caret.column < columns && caret.row < rows;
    if (show) {
        moveTo(out, caret.column, caret.row);
        if (!cursorShown_) {
            out += "\x1b[?25h";
            cursorShown_ = true;
        }
    } else {
        hideCursor(out);
    }
    return out;
}

}  // namespace platform
