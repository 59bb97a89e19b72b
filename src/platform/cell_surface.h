// A drawing surface made of character cells, for backends without pixels (the
// terminal) or without a screen (headless). Pixel positions are mapped to cells with
// the metrics of the font drawn last, so the core draws exactly as on a real window.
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
    void setCellSize(int width, int height);
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

    void textOut(int x, int y, const std::uint8_t* text, int count, Rgb fg, Rgb bg);
    void fillRect(const Rect& pixels, Rgb colour);
    void copyRect(const Rect& pixels, int destX, int destY);

    const Cell& at(int column, int row) const { return cells_[row * columns_ + column]; }
    bool dirty(int column, int row) const { return dirty_[row * columns_ + column]; }
    void clearDirty();
    bool anyDirty() const;
    // One UTF-8 line per row, trailing blanks kept.
    std::string rowText(int row) const;
    std::string text() const;
    std::vector<Cell> cells() const { return cells_; }
    void setCells(const std::vector<Cell>& cells);

private:
    Rect cellsOf(const Rect& pixels) const;
    void put(int column, int row, const Cell& cell);

    int columns_ = 0, rows_ = 0;
    int cellWidth_ = 8, cellHeight_ = 16;
    std::vector<Cell> cells_;
    std::vector<bool> dirty_;
};

}  // namespace platform
