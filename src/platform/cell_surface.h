// The console's cells as a backend without pixels keeps them: the terminal, which
// sends the changed ones out, and the headless world, which shows them to tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct Cell {
    std::uint8_t ch = ' ';   // code page 1252
    Rgb fg{192, 192, 192};
    Rgb bg{0, 0, 0};
    bool operator==(const Cell&) const = default;
};

class CellSurface {
public:
    void resize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Row `row` from `column` on holds `text` (what falls outside is dropped).
    void write(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg);
    // The rows of `cells` below its top move up one; its bottom row comes blank in `fill`.
    void scrollUp(const Rect& cells, Rgb fill);

    const Cell& at(int column, int row) const { return cells_[row * columns_ + column]; }
    bool dirty(int column, int row) const { return dirty_[row * columns_ + column]; }
    void clearDirty();
    bool anyDirty() const;
    // One UTF-8 line per row, trailing blanks kept.
    std::string rowText(int row) const;
    std::string text() const;

private:
    void put(int column, int row, const Cell& cell);

    int columns_ = 0, rows_ = 0;
    std::vector<Cell> cells_;
    std::vector<bool> dirty_;
};

}  // namespace platform
