// Window-system vocabulary shared by the core and the platform backends.
//
// The core is written against the model of a message-driven window system: one
// message queue, window procedures, virtual-key codes. Numbers keep the values
// the console's tables are written in, so code and tables read alike.
#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = std::intptr_t;   // 0 = no window
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProc = LResult (*)(WindowHandle, std::uint32_t message, WParam, LParam);

// Messages.
constexpr std::uint32_t WM_NULL = 0;
constexpr std::uint32_t WM_CREATE = 1;
constexpr std::uint32_t WM_DESTROY = 2;
constexpr std::uint32_t WM_SETFOCUS = 7;
constexpr std::uint32_t WM_KILLFOCUS = 8;
constexpr std::uint32_t WM_PAINT = 15;
constexpr std::uint32_t WM_CLOSE = 16;
constexpr std::uint32_t WM_QUIT = 18;
constexpr std::uint32_t WM_GETMINMAXINFO = 36;
constexpr std::uint32_t WM_KEYDOWN = 256;
constexpr std::uint32_t WM_KEYUP = 257;
constexpr std::uint32_t WM_CHAR = 258;
constexpr std::uint32_t WM_SYSKEYDOWN = 260;
constexpr std::uint32_t WM_SYSKEYUP = 261;
constexpr std::uint32_t WM_SYSCHAR = 262;
constexpr std::uint32_t WM_MOUSEMOVE = 512;
constexpr std::uint32_t WM_RBUTTONDOWN = 516;
constexpr std::uint32_t WM_RBUTTONUP = 517;
constexpr std::uint32_t MM_WOM_DONE = 957;

// Virtual keys.
constexpr int VK_CANCEL = 3;   // Ctrl+Break
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_PAUSE = 19;
constexpr int VK_CAPITAL = 20;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_F1 = 112;   // F1..F12 = 112..123
constexpr int VK_F4 = 115;
constexpr int VK_F10 = 121;
constexpr int VK_F11 = 122;
constexpr int VK_F12 = 123;
constexpr int VK_OEM_1 = 0xBA;       // ;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;       // /
constexpr int VK_OEM_3 = 0xC0;       // `
constexpr int VK_OEM_4 = 0xDB;       // [
constexpr int VK_OEM_5 = 0xDC;       // backslash
constexpr int VK_OEM_6 = 0xDD;       // ]
constexpr int VK_OEM_7 = 0xDE;       // '

// Modifier bits carried by every queued message (the key state at the time the
// input happened; getKeyState answers from the last message taken).
constexpr std::uint8_t MOD_SHIFT_DOWN = 1;
constexpr std::uint8_t MOD_CONTROL_DOWN = 2;
constexpr std::uint8_t MOD_MENU_DOWN = 4;

struct Message {
    WindowHandle window = 0;
    std::uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint8_t keyState = 0;
    bool input = false;   // keyboard or mouse: taking it sets the key state
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct FontMetrics {
    int averageWidth = 8;
    int height = 16;
    int externalLeading = 0;
    int ascent = 12;
    int overhang = 0;
};

// A cell of the console's grid in pixels, for a font: its width and height, the
// caret's row (the baseline) and how far right of the cell the text starts.
struct CellSize {
    int width = 8, height = 16, baseline = 12, overhang = 0;
};
inline CellSize cellSizeOf(const FontMetrics& m) {
    return {m.averageWidth > 1 ? m.averageWidth : 1, m.height + m.externalLeading > 1 ? m.height + m.externalLeading : 1,
            m.ascent, m.overhang};
}

struct FontRequest {
    char face[64] = "";   // code page 1252, may be empty
    int height = 0;       // pixels, 0 = the face's default
    int width = 0;        // average character width in pixels, 0 = from the height
    int weight = 0;       // 0 = regular; 700 = bold
};

using FontHandle = int;    // 0 = none; the system fixed font is always available
using BitmapHandle = int;  // 0 = none

struct SystemMetrics {
    int frameWidth = 4;     // sizing frame, each side
    int frameHeight = 4;
    int captionHeight = 20;
    int screenWidth = 1024;
    int screenHeight = 768;
    Rect workArea{0, 0, 1024, 738};
};

}  // namespace platform
