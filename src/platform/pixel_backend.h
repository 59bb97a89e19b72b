// A backend that draws in pixels (the SDL window, the Windows window). It lays the
// console's cells out on its surface in runs of text, scrolls by moving pixels and
// puts the caret, two pixels high, on the baseline of its cell.
#pragma once

#include "platform/backend.h"

namespace platform {

class PixelBackend : public Backend {
public:
    void setGrid(int columns, int rows, FontHandle font) override;
    void showCells(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) override;
    void scrollUp(const Rect& cells, Rgb fill) override;
    void caretAt(int column, int row) override;
    void caretOff() override;
    void eraseBackground(const Rect& pixels) override;

    // The pixel surface. Text is one run of cells of the font's pitch from x, y.
    virtual void textOut(FontHandle font, int x, int y, const std::uint8_t* text, int count, Rgb fg, Rgb bg) = 0;
    virtual void fillRect(const Rect& area, Rgb colour) = 0;
    virtual void copyRect(const Rect& source, int destX, int destY) = 0;
    BitmapHandle snapshot(int width, int height) override = 0;
    void stretch(BitmapHandle bitmap, const Rect& source, const Rect& dest) override = 0;
    void freeBitmap(BitmapHandle bitmap) override = 0;

    // A caret of width x height pixels, hidden until shown.
    virtual void caretCreate(int width, int height) = 0;
    virtual void caretMove(int x, int y) = 0;
    virtual void caretShow() = 0;
    virtual void caretDestroy() = 0;

private:
    FontHandle font_ = 0;
    CellSize cell_;
};

}  // namespace platform
