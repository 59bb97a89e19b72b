/*
 * Turns cell positions into pixels and leaves the drawing itself to surface methods that a derived
 * class supplies. Text, scrolling and the caret all use the font or cell size that setGrid stores,
 * so setGrid has to come first.
 */
#include "platform/pixel_backend.h"

namespace platform {

void PixelBackend::setGrid(int, int, FontHandle font) {
    font_ = font;
    cell_ = cellSizeOf(fontMetrics(font));
}

void PixelBackend::showCells(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) {
    textOut(font_, column * cell_.width + cell_.overhang, row * cell_.height, text, count, fg, bg);
}

void PixelBackend::scrollUp(const Rect& cells, Rgb fill) {
    if (cells.empty()) return;
    int left = cells.left * cell_.width, right = cells.right * cell_.width;
    // With top 2 and bottom 5, rows 3 and 4 move to 2 and 3, then row 4 is filled.
    copyRect(Rect{left, (cells.top + 1) * cell_.height, right, cells.bottom * cell_.height}, left,
             cells.top * cell_.height);
    fillRect(Rect{left, (cells.bottom - 1) * cell_.height, right, cells.bottom * cell_.height}, fill);
}

void PixelBackend::caretAt(int column, int row) {
    caretCreate(cell_.width, 2);
    caretMove(column * cell_.width, row * cell_.height + cell_.baseline);
    caretShow();
}

void PixelBackend::caretOff() { caretDestroy(); }

void PixelBackend::eraseBackground(const Rect& pixels) { fillRect(pixels, Rgb{0, 0, 0}); }   // the class background is black

}  // namespace platform
