// What the modules of the console screen share: the grid and its cursor, the
// window's state, and the helpers one module gives the others. Only src/console
// includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/platform.h"

namespace console::detail {

struct ScreenState {
    std::vector<std::uint8_t> chars, attrs;   // screenChars, screenAttrs
    int cursorX = 0, cursorY = 0;             // relative to textArea
    bool open = false, focused = false, waitingKey = false, painting = false, closing = false;
    int cellWidth = 8, cellHeight = 16;   // pixels: the window's size and its update region
    int outerWidth = 0, outerHeight = 0;
    std::string title;
    bool magnifying = false;
    platform::BitmapHandle snapshot = 0;
};
extern ScreenState screen;

inline int areaWidth() { return textArea.right - textArea.left + 1; }
inline int areaHeight() { return textArea.bottom - textArea.top + 1; }
inline std::size_t cellIndex(int absColumn, int absRow) {
    return static_cast<std::size_t>(absRow) * screenColumns + absColumn;
}

// The grid on the window (screen.cpp).
void takeCellMetrics();
void paint();
void showCaretNow();

// The window procedure and its opening (console_window.cpp).
platform::LResult windowProcedure(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

// The magnifier (magnifier.cpp): the right button held down zooms about the mouse.
void magnifierDown(platform::WindowHandle window, platform::LParam lParam);
void magnifierMove(platform::LParam lParam);
void magnifierUp(platform::WindowHandle window);

// The end of the program (ending.cpp).
[[noreturn]] void quitNow();
void exitHandler();

}  // namespace console::detail
