// What a console backend implements. The common layer (messages.cpp, window.cpp)
// keeps the queue, the window record, the update region and the key state; a backend
// only turns host events into messages and shows the console's cells where it is told
// (pixel_backend.h turns them into pixels for the backends that have them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // False when the host cannot give this backend (no display, no tty).
    virtual bool start() = 0;
    // Restores the host; safe to call more than once and after a failed start.
    virtual void shutdown() = 0;

    // Moves waiting host events into the queue (postInputMessage); never blocks.
    virtual void pollEvents() = 0;
    // Blocks until a host event, a wake() or the timeout (ms, -1 = none).
    virtual void waitEvents(int timeoutMs) = 0;
    // Any thread: ends a waitEvents early.
    virtual void wake() = 0;

    virtual bool keyUpSupported() const { return true; }
    virtual SystemMetrics systemMetrics() const { return {}; }

    // The one window. Client size in pixels.
    virtual bool createWindow(const std::string& titleCp1252, int width, int height) = 0;
    virtual void showWindow(bool maximized) = 0;
    virtual void destroyWindow() = 0;
    virtual void setTitle(const std::string& titleCp1252) = 0;
    virtual void enableCloseItem() {}
    virtual Rect clientRect() const = 0;
    virtual Rect windowRect() const = 0;
    virtual bool isActive() const = 0;

    virtual FontHandle createFont(const FontRequest& request) = 0;
    virtual void deleteFont(FontHandle font) = 0;
    virtual FontMetrics fontMetrics(FontHandle font) const = 0;

    // ---- the display: the console's grid of cells ----
    // The window shows a grid of columns x rows cells in `font`; a backend with pixels
    // takes the size of a cell from the font's metrics (cellSizeOf).
    virtual void setGrid(int columns, int rows, FontHandle font) = 0;
    // Row `row`, columns column .. column + count - 1, now hold `text` in these colours.
    virtual void showCells(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) = 0;
    // The rows of `cells` (0-based, right and bottom exclusive) below its top move up
    // one row over the same columns; its bottom row comes blank in `fill`.
    virtual void scrollUp(const Rect& cells, Rgb fill) = 0;
    // The caret under the cell at column, row; caretOff takes it away.
    virtual void caretAt(int column, int row) = 0;
    virtual void caretOff() = 0;
    // End of a drawing batch: show what was drawn.
    virtual void present() = 0;

    // Pixels, where the mouse and the host speak in them: a repaint's background, and
    // the magnifier's picture of the window stretched over it. A backend of cells has
    // neither: its repaint covers every cell, and it takes no picture.
    virtual void eraseBackground(const Rect& /*pixels*/) {}
    virtual BitmapHandle snapshot(int /*width*/, int /*height*/) { return 0; }
    virtual void stretch(BitmapHandle /*bitmap*/, const Rect& /*source*/, const Rect& /*dest*/) {}
    virtual void freeBitmap(BitmapHandle /*bitmap*/) {}

    virtual bool setClipboard(const std::string& cp1252) = 0;
    virtual bool getClipboard(std::string& cp1252) = 0;
    virtual void beep(unsigned type) = 0;
    // False when beep() cannot be heard (a flash, nothing): the platform then sounds
    // a tone of its own on the wave device.
    virtual bool beepAudible() const { return true; }
    // A modal dialog with the text and an OK button; false when the host has none
    // (the caller then writes the text to standard error).
    virtual bool messageBox(const std::string& /*titleCp1252*/, const std::string& /*textCp1252*/) { return false; }

    // Time. The headless backend runs a virtual clock; the others the host's.
    virtual std::uint64_t tickCount();
    virtual void sleep(unsigned milliseconds);
    virtual LocalTime localTime();

    // KALIMO_SCREEN_DUMP: the text shown, one UTF-8 line per row; empty if unknown.
    virtual std::string screenText() const { return {}; }
};

std::unique_ptr<Backend> makeHeadlessBackend();
std::unique_ptr<Backend> makeTerminalBackend();
std::unique_ptr<Backend> makeWindowBackend();
std::unique_ptr<Backend> makeInvisibleBackend();

// Host events a backend reports about the window (focus, exposure); the handle lets
// a backend post input messages to it (0 while no window exists).
void hostFocusChanged(bool focused);
void hostExposed();
WindowHandle hostWindow();

// The backend in use (set by startUp or by a test harness).
Backend& backend();
void installBackend(std::unique_ptr<Backend> backend);

}  // namespace platform
