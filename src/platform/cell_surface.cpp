#include "platform/cell_surface.h"

#include <algorithm>

#include "formats/codepage.h"

namespace platform {

void CellSurface::resize(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, Cell{});
    dirty_.assign(cells_.size(), true);
}

void CellSurface::setCellSize(int width, int height) {
    cellWidth_ = std::max(width, 1);
    cellHeight_ = std::max(height, 1);
}

void CellSurface::put(int column, int row, const Cell& cell) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    std::size_t i = static_cast<std::size_t>(row) * columns_ + column;
    if (!(cells_[i] == cell)) {
        cells_[i] = cell;
        dirty_[i] = true;
    }
}

void CellSurface::textOut(int x, int y, const std::uint8_t* text, int count, Rgb fg, Rgb bg) {
    if (x < 0 || y < 0) return;
    int column = x / cellWidth_, row = y / cellHeight_;
    for (int i = 0; i < count; ++i) put(column + i, row, Cell{text[i], fg, bg});
}

Rect CellSurface::cellsOf(const Rect& p) const {
    Rect c;
    c.left = std::max(0, p.left / cellWidth_);
    c.top = std::max(0, p.top / cellHeight_);
    c.right = std::min(columns_, (p.right + cellWidth_ - 1) / cellWidth_);
    c.bottom = std::min(rows_, (p.bottom + cellHeight_ - 1) / cellHeight_);
    return c;
}

void CellSurface::fillRect(const Rect& pixels, Rgb colour) {
    Rect c = cellsOf(pixels);
    for (int r = c.top; r < c.bottom; ++r)
        for (int col = c.left; col < c.right; ++col) put(col, r, Cell{' ', colour, colour});
}

void CellSurface::copyRect(const Rect& pixels, int destX, int destY) {
    Rect c = cellsOf(pixels);
    if (c.empty()) return;
    int dc = destX / cellWidth_, dr = destY / cellHeight_;
    std::vector<Cell> copy = cells_;
    for (int r = c.top; r < c.bottom; ++r)
        for (int col = c.left; col < c.right; ++col)
            put(dc + col - c.left, dr + r - c.top, copy[static_cast<std::size_t>(r) * columns_ + col]);
}

void CellSurface::clearDirty() { std::fill(dirty_.begin(), dirty_.end(), false); }

bool CellSurface::anyDirty() const { return std::find(dirty_.begin(), dirty_.end(), true) != dirty_.end(); }

std::string CellSurface::rowText(int row) const {
    std::string bytes;
    for (int c = 0; c < columns_; ++c) {
        std::uint8_t ch = at(c, row).ch;
        bytes += static_cast<char>(ch < 32 ? ' ' : ch);
    }
    return formats::cp1252ToUtf8(bytes);
}

std::string CellSurface::text() const {
    std::string out;
    for (int r = 0; r < rows_; ++r) out += rowText(r) + "\n";
    return out;
}

void CellSurface::setCells(const std::vector<Cell>& cells) {
    if (cells.size() != cells_.size()) return;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!(cells_[i] == cells[i])) {
            cells_[i] = cells[i];
            dirty_[i] = true;
        }
}

}  // namespace platform
