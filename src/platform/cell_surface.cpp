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

void CellSurface::put(int column, int row, const Cell& cell) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    std::size_t i = static_cast<std::size_t>(row) * columns_ + column;
    if (!(cells_[i] == cell)) {
        cells_[i] = cell;
        dirty_[i] = true;
    }
}

void CellSurface::write(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) {
    for (int i = 0; i < count; ++i) put(column + i, row, Cell{text[i], fg, bg});
}

void CellSurface::scrollUp(const Rect& cells, Rgb fill) {
    int left = std::max(0, cells.left), right = std::min(columns_, cells.right);
    int top = std::max(0, cells.top), bottom = std::min(rows_, cells.bottom);
    if (left >= right || top >= bottom) return;
    for (int r = top; r + 1 < bottom; ++r)
        for (int c = left; c < right; ++c) put(c, r, at(c, r + 1));
    for (int c = left; c < right; ++c) put(c, bottom - 1, Cell{' ', fill, fill});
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

}  // namespace platform
