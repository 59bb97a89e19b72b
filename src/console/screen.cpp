// The grid: what the program writes, kept as characters and attributes, and shown
// on the window a changed span at a time.
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "console/appearance.h"
#include "console/screen_state.h"
#include "platform/platform.h"

namespace console {

using namespace platform;

std::uint8_t currentAttribute = 0x0F;
TextArea textArea;

namespace detail {
ScreenState screen;
}  // namespace detail

using namespace detail;

namespace {

// Shows absolute columns from..to-1 of an absolute row in runs of equal attribute,
// one call per run.
void drawRow(int row, int from, int to) {
    if (to <= from || !screen.open) return;
    beginDrawing(consoleWindow);
    int column = from;
    while (column < to) {
        std::uint8_t attr = screen.attrs[cellIndex(column, row)];
        int end = column + 1;
        while (end < to && screen.attrs[cellIndex(end, row)] == attr) ++end;
        drawCells(consoleWindow, row, column, &screen.chars[cellIndex(column, row)], end - column, colourOf(attr & 0x0F),
                  colourOf(attr >> 4));
        column = end;
    }
    endDrawing(consoleWindow);
}

// A span of the cursor's row, in columns relative to textArea.
void drawSpan(int from, int to) { drawRow(textArea.top + screen.cursorY, textArea.left + from, textArea.left + to); }

void scrollUp() {
    screen.cursorY = textArea.bottom - textArea.top;
    int width = areaWidth();
    for (int row = textArea.top; row < textArea.bottom; ++row) {
        std::memmove(&screen.chars[cellIndex(textArea.left, row)], &screen.chars[cellIndex(textArea.left, row + 1)], width);
        std::memmove(&screen.attrs[cellIndex(textArea.left, row)], &screen.attrs[cellIndex(textArea.left, row + 1)], width);
    }
    std::memset(&screen.chars[cellIndex(textArea.left, textArea.bottom)], ' ', width);
    std::memset(&screen.attrs[cellIndex(textArea.left, textArea.bottom)], currentAttribute, width);

    Rect frame = windowRect(consoleWindow);
    bool blit = appearance.blitScroll && isActiveWindow(consoleWindow) &&
                frame.bottom < systemMetrics().screenHeight - 32;
    if (blit) {
        scrollCellsUp(consoleWindow, Rect{textArea.left, textArea.top, textArea.right + 1, textArea.bottom + 1},
                      colourOf(currentAttribute >> 4));
    } else {
        invalidate(consoleWindow, nullptr, false);
    }
    updateWindow(consoleWindow);
}

void newLine(int& first, int& last) {
    drawSpan(first, last);
    first = last = 0;
    if (++screen.cursorY <= textArea.bottom - textArea.top) return;
    scrollUp();
}

}  // namespace

void detail::takeCellMetrics() {
    CellSize cell = cellSizeOf(fontMetrics(appearance.font));
    screen.cellWidth = cell.width;
    screen.cellHeight = cell.height;
}

void detail::paint() {
    screen.painting = true;
    Rect r = beginPaint(consoleWindow);
    if (screen.open) {
        int firstColumn = std::max(0, r.left / screen.cellWidth);
        int endColumn = std::min(screenColumns, (r.right + screen.cellWidth - 1) / screen.cellWidth);
        int firstRow = std::max(0, r.top / screen.cellHeight);
        int endRow = std::min(screenRows, (r.bottom + screen.cellHeight - 1) / screen.cellHeight);
        for (int row = firstRow; row < endRow; ++row) drawRow(row, firstColumn, endColumn);
    }
    endPaint(consoleWindow);
    screen.painting = false;
}

void detail::showCaretNow() { showCaretAt(consoleWindow, textArea.left + screen.cursorX, textArea.top + screen.cursorY); }

bool consoleOpen() { return screen.open; }

void writeBlock(const std::uint8_t* bytes, std::uint16_t count) {
    openConsole();
    if (!screen.open) return;
    int first = screen.cursorX, last = screen.cursorX;
    int width = areaWidth();
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t b = bytes[i];
        switch (b) {
        case 7:
            messageBeep(0);
            break;
        case 8:
            if (screen.cursorX > 0) {
                --screen.cursorX;
                std::size_t at = cellIndex(textArea.left + screen.cursorX, textArea.top + screen.cursorY);
                screen.chars[at] = ' ';
                screen.attrs[at] = currentAttribute;
                first = std::min(first, screen.cursorX);
            }
            break;
        case 10:
            newLine(first, last);
            screen.cursorX = 0;
            break;
        case 13:
            screen.cursorX = 0;
            break;
        default:
            if (b < 32) break;   // other control bytes are neither shown nor moved over
            if (screen.cursorX == width) {
                screen.cursorX = 0;
                newLine(first, last);
            }
            {
                std::size_t at = cellIndex(textArea.left + screen.cursorX, textArea.top + screen.cursorY);
                screen.chars[at] = b;
                screen.attrs[at] = currentAttribute;
            }
            // After a carriage return the text lands left of where the write began:
            // the drawn span must reach it too, or the screen would not show it.
            first = std::min(first, screen.cursorX);
            ++screen.cursorX;
            last = std::max(last, screen.cursorX);
            break;
        }
    }
    drawSpan(first, std::min(last, width));
}

void writeText(std::string_view text) {
    while (!text.empty()) {
        auto n = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
        writeBlock(reinterpret_cast<const std::uint8_t*>(text.data()), n);
        text.remove_prefix(n);
    }
}

void writeChar(std::uint8_t byte) { writeBlock(&byte, 1); }

void moveCursor(int column, int row) {
    screen.cursorX = std::clamp(column - 1, 0, areaWidth() - 1);
    screen.cursorY = std::clamp(row - 1, 0, areaHeight() - 1);
}

int cursorColumn() { return screen.cursorX + 1; }
int cursorRow() { return screen.cursorY + 1; }

void clearToLineEnd() {
    openConsole();
    if (!screen.open) return;
    int row = textArea.top + screen.cursorY;
    for (int c = textArea.left + screen.cursorX; c <= textArea.right; ++c) {
        screen.chars[cellIndex(c, row)] = ' ';
        screen.attrs[cellIndex(c, row)] = currentAttribute;
    }
    drawSpan(screen.cursorX, areaWidth());
}

void setForeground(int colour) {
    openConsole();
    if (appearance.honourColours) currentAttribute = static_cast<std::uint8_t>((currentAttribute & 0xF0) | (colour & 0x0F));
}

void setBackground(int colour) {
    openConsole();
    if (appearance.honourColours) currentAttribute = static_cast<std::uint8_t>((currentAttribute & 0x0F) | (colour * 16));
}

std::uint8_t screenCharAt(int column, int row) {
    if (!screen.open) return ' ';
    return screen.chars[cellIndex(textArea.left + column - 1, textArea.top + row - 1)];
}

std::uint8_t screenAttrAt(int column, int row) {
    if (!screen.open) return currentAttribute;
    return screen.attrs[cellIndex(textArea.left + column - 1, textArea.top + row - 1)];
}

}  // namespace console
