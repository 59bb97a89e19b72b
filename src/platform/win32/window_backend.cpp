// The window console on Windows: one window of our own class, drawn with GDI into a
// backing bitmap of the client area (text runs, PatBlt fills, BitBlt scrolls,
// StretchBlt for the magnifier) that WM_PAINT copies to the screen, and the system
// caret. Keyboard messages are handed to the core as they come: the message numbers
// and virtual keys already are the core's, and typed characters are converted from
// UTF-16 to code page 1252 here.
//
// The core keeps its own queue (messages.cpp); this backend pumps the thread's
// Windows queue into it and waits with MsgWaitForMultipleObjects on the Windows
// queue and an event that other threads set to wake it.

#include <algorithm>
#include <map>

#include "platform/pixel_backend.h"
#include "formats/codepage.h"
#include "platform/window_record.h"
#include "platform/win32/wide_text.h"

// After our headers: the system headers define macros of the same names and values
// as the constants those declare.
#include <windows.h>

namespace platform {

namespace {

constexpr wchar_t className[] = L"KalimoConsole";
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

COLORREF colour(Rgb c) { return RGB(c.r, c.g, c.b); }

std::uint8_t currentKeyState() {
    std::uint8_t state = 0;
    if (GetKeyState(VK_SHIFT) < 0) state |= MOD_SHIFT_DOWN;
    if (GetKeyState(VK_CONTROL) < 0) state |= MOD_CONTROL_DOWN;
    if (GetKeyState(VK_MENU) < 0) state |= MOD_MENU_DOWN;
    return state;
}

class Win32Backend : public PixelBackend {
public:
    ~Win32Backend() override { shutdown(); }

    const char* name() const override { return "window"; }

    bool start() override {
        instance_ = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &Win32Backend::procedure;
        wc.hInstance = instance_;
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = className;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
        wakeEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!wakeEvent_) return false;
        started_ = true;
        return true;
    }

    void shutdown() override {
        destroyWindow();
        for (auto& [handle, font] : fonts_) DeleteObject(font.font);
        fonts_.clear();
        for (auto& [handle, bitmap] : bitmaps_) DeleteObject(bitmap);
        bitmaps_.clear();
        if (wakeEvent_) CloseHandle(wakeEvent_);
        wakeEvent_ = nullptr;
        started_ = false;
    }

    void pollEvents() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;   // the core's own quit goes through its queue
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    void waitEvents(int timeoutMs) override {
        DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        MsgWaitForMultipleObjectsEx(1, &wakeEvent_, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    void wake() override {
        if (wakeEvent_) SetEvent(wakeEvent_);
    }

    SystemMetrics systemMetrics() const override {
        SystemMetrics sm;
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, windowStyle, FALSE, 0);
        sm.frameWidth = -frame.left;
        sm.frameHeight = frame.bottom;
        sm.captionHeight = -frame.top - frame.bottom;
        sm.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        sm.screenHeight = GetSystemMetrics(SM_CYSCREEN);
        RECT work{};
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            sm.workArea = {work.left, work.top, work.right, work.bottom};
        return sm;
    }

    // ---- the window ----
    bool createWindow(const std::string& title, int width, int height) override {
        if (!started_) return false;
        destroyWindow();
        width = std::max(1, width);
        height = std::max(1, height);
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, windowStyle, FALSE, 0);
        window_ = CreateWindowExW(0, className, win32::wideFromCp1252(title).c_str(), windowStyle, CW_USEDEFAULT,
                                  CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  instance_, this);
        if (!window_) return false;
        HDC screen = GetDC(window_);
        memory_ = CreateCompatibleDC(screen);
        back_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(window_, screen);
        if (!memory_ || !back_) {
            destroyWindow();
            return false;
        }
        oldBitmap_ = SelectObject(memory_, back_);
        width_ = width;
        height_ = height;
        PatBlt(memory_, 0, 0, width, height, BLACKNESS);
        SetRectEmpty(&dirty_);
        // The close item stays off until the program says it may be used.
        EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return true;
    }

    void showWindow(bool maximized) override {
        if (!window_) return;
        if (maximized) {
            // The grid is the largest useful client area: "maximized" places it at the
            // top left of the work area rather than stretching it.
            RECT work{};
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            SetWindowPos(window_, nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        ShowWindow(window_, SW_SHOWNORMAL);
        SetForegroundWindow(window_);
        SetFocus(window_);
        markDirty({0, 0, width_, height_});
        present();
    }

    void destroyWindow() override {
        caretDestroy();
        if (memory_) {
            if (oldBitmap_) SelectObject(memory_, oldBitmap_);
            DeleteDC(memory_);
        }
        if (back_) DeleteObject(back_);
        memory_ = nullptr;
        back_ = nullptr;
        oldBitmap_ = nullptr;
        if (window_) {
            HWND w = window_;
            window_ = nullptr;
            DestroyWindow(w);
        }
        width_ = height_ = 0;
    }

    void setTitle(const std::string& title) override {
        if (window_) SetWindowTextW(window_, win32::wideFromCp1252(title).c_str());
    }

    void enableCloseItem() override {
        if (window_) EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    }

    Rect clientRect() const override { return window_ ? Rect{0, 0, width_, height_} : Rect{}; }

    Rect windowRect() const override {
        RECT r{};
        if (!window_ || !GetWindowRect(window_, &r)) return {};
        return {r.left, r.top, r.right, r.bottom};
    }

    bool isActive() const override { return window_ && GetForegroundWindow() == window_; }

    // ---- fonts ----
    FontHandle createFont(const FontRequest& request) override {
        std::string face(request.face, strnlen(request.face, sizeof request.face));
        HFONT font = CreateFontW(request.height, request.width, 0, 0, request.weight ? request.weight : FW_NORMAL,
                                 FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, win32::wideFromCp1252(face).c_str());
        if (!font) return 0;
        FontHandle handle = nextFont_++;
        fonts_[handle] = LoadedFont{font, metricsOf(font)};
        return handle;
    }

    void deleteFont(FontHandle font) override {
        auto it = fonts_.find(font);
        if (it == fonts_.end()) return;
        DeleteObject(it->second.font);
        fonts_.erase(it);
    }

    FontMetrics fontMetrics(FontHandle font) const override {
        auto it = fonts_.find(font);
        return it != fonts_.end() ? it->second.metrics : metricsOf(systemFont());
    }

    // ---- drawing ----
    void textOut(FontHandle font, int x, int y, const std::uint8_t* text, int count, Rgb fg, Rgb bg) override {
        if (!memory_ || count <= 0 || !text) return;
        auto it = fonts_.find(font);
        HFONT f = it != fonts_.end() ? it->second.font : systemFont();
        FontMetrics m = it != fonts_.end() ? it->second.metrics : metricsOf(f);
        std::wstring wide = win32::wideFromCp1252(std::string(reinterpret_cast<const char*>(text), count));
        // Every character in its own cell, whatever the face's own advances.
        std::vector<INT> advances(wide.size(), m.averageWidth);
        HGDIOBJ old = SelectObject(memory_, f);
        SetTextColor(memory_, colour(fg));
        SetBkColor(memory_, colour(bg));
        SetBkMode(memory_, OPAQUE);
        RECT cells{x, y, x + m.averageWidth * count, y + m.height + m.externalLeading};
        ExtTextOutW(memory_, x, y, ETO_OPAQUE, &cells, wide.c_str(), static_cast<UINT>(wide.size()), advances.data());
        SelectObject(memory_, old);
        markDirty(cells);
    }

    void fillRect(const Rect& area, Rgb c) override {
        if (!memory_ || area.empty()) return;
        HGDIOBJ old = SelectObject(memory_, GetStockObject(DC_BRUSH));
        SetDCBrushColor(memory_, colour(c));
        PatBlt(memory_, area.left, area.top, area.width(), area.height(), PATCOPY);
        SelectObject(memory_, old);
        markDirty({area.left, area.top, area.right, area.bottom});
    }

    void copyRect(const Rect& source, int destX, int destY) override {
        if (!memory_ || source.empty()) return;
        BitBlt(memory_, destX, destY, source.width(), source.height(), memory_, source.left, source.top, SRCCOPY);
        markDirty({destX, destY, destX + source.width(), destY + source.height()});
    }

    BitmapHandle snapshot(int width, int height) override {
        if (!memory_ || width <= 0 || height <= 0) return 0;
        HBITMAP bitmap = CreateCompatibleBitmap(memory_, width, height);
        if (!bitmap) return 0;
        HDC copy = CreateCompatibleDC(memory_);
        HGDIOBJ old = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, width, height, memory_, 0, 0, SRCCOPY);
        SelectObject(copy, old);
        DeleteDC(copy);
        BitmapHandle handle = nextBitmap_++;
        bitmaps_[handle] = bitmap;
        return handle;
    }

    void stretch(BitmapHandle bitmap, const Rect& source, const Rect& dest) override {
        auto it = bitmaps_.find(bitmap);
        if (!memory_ || it == bitmaps_.end() || source.empty() || dest.empty()) return;
        HDC from = CreateCompatibleDC(memory_);
        HGDIOBJ old = SelectObject(from, it->second);
        SetStretchBltMode(memory_, COLORONCOLOR);
        StretchBlt(memory_, dest.left, dest.top, dest.width(), dest.height(), from, source.left, source.top,
                   source.width(), source.height(), SRCCOPY);
        SelectObject(from, old);
        DeleteDC(from);
        markDirty({dest.left, dest.top, dest.right, dest.bottom});
    }

    void freeBitmap(BitmapHandle bitmap) override {
        auto it = bitmaps_.find(bitmap);
        if (it == bitmaps_.end()) return;
        DeleteObject(it->second);
        bitmaps_.erase(it);
    }

    // Only what was drawn since the last batch is copied to the screen.
    void present() override {
        if (!window_ || IsRectEmpty(&dirty_)) return;
        InvalidateRect(window_, &dirty_, FALSE);
        SetRectEmpty(&dirty_);
        UpdateWindow(window_);
    }

    // ---- caret ----
    void caretCreate(int width, int height) override {
        if (!window_) return;
        CreateCaret(window_, nullptr, std::max(1, width), std::max(1, height));
        caret_ = true;
    }
    void caretMove(int x, int y) override {
        if (caret_) SetCaretPos(x, y);
    }
    void caretShow() override {
        if (caret_) ShowCaret(window_);
    }
    void caretDestroy() override {
        if (caret_) DestroyCaret();
        caret_ = false;
    }

    // ---- system services ----
    bool setClipboard(const std::string& text) override {
        std::wstring wide = win32::wideFromCp1252(text);
        if (!OpenClipboard(window_)) return false;
        bool ok = EmptyClipboard();
        HGLOBAL memory = ok ? GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t)) : nullptr;
        if (memory) {
            std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            if (!ok) GlobalFree(memory);
        } else {
            ok = false;
        }
        CloseClipboard();
        return ok;
    }

    bool getClipboard(std::string& text) override {
        text.clear();
        if (!OpenClipboard(window_)) return false;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = win32::cp1252FromWide(chars);
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return true;
    }

    void beep(unsigned type) override { MessageBeep(type); }

    bool messageBox(const std::string& titleCp1252, const std::string& textCp1252) override {
        MessageBoxW(window_, win32::wideFromCp1252(textCp1252).c_str(), win32::wideFromCp1252(titleCp1252).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return true;
    }

private:
    struct LoadedFont {
        HFONT font = nullptr;
        FontMetrics metrics;
    };

    static HFONT systemFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)); }

    FontMetrics metricsOf(HFONT font) const {
        HDC dc = memory_ ? memory_ : GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        if (!memory_) ReleaseDC(nullptr, dc);
        FontMetrics m;
        m.averageWidth = std::max<int>(1, tm.tmAveCharWidth);
        m.height = std::max<int>(1, tm.tmHeight);
        m.externalLeading = tm.tmExternalLeading;
        m.ascent = tm.tmAscent;
        m.overhang = tm.tmOverhang;
        return m;
    }

    void markDirty(const RECT& area) { UnionRect(&dirty_, &dirty_, &area); }

    void postInput(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
        WindowHandle w = hostWindow();
        if (!w) return;
        Message m;
        m.window = w;
        m.message = message;
        m.wParam = static_cast<WParam>(wParam);
        m.lParam = static_cast<LParam>(lParam);
        m.keyState = currentKeyState();
        postInputMessage(m);
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Not to DefWindowProc: Alt would open the system menu, Alt+F4 close the
            // window behind the program's back. The core decides what keys do.
            postInput(message, wParam, lParam);
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR: {
            int byte = formats::unicodeToCp1252(static_cast<char32_t>(wParam));
            if (byte >= 0) postInput(message, static_cast<WPARAM>(byte), lParam);
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            postInput(message, wParam, lParam);
            return 0;
        case WM_SETFOCUS:
            hostFocusChanged(true);
            return 0;
        case WM_KILLFOCUS:
            hostFocusChanged(false);
            return 0;
        case WM_CLOSE:
            if (WindowHandle w = hostWindow()) postMessage(w, WM_CLOSE, 0, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window_, &ps);
            if (memory_)
                BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                       ps.rcPaint.bottom - ps.rcPaint.top, memory_, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            EndPaint(window_, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;   // the backing bitmap covers the whole client area
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
        }
    }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<Win32Backend*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self || self->window_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
        return self->handle(message, wParam, lParam);
    }

    HINSTANCE instance_ = nullptr;
    HANDLE wakeEvent_ = nullptr;
    bool started_ = false;
    HWND window_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP back_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int width_ = 0, height_ = 0;
    RECT dirty_{0, 0, 0, 0};
    bool caret_ = false;
    std::map<FontHandle, LoadedFont> fonts_;
    FontHandle nextFont_ = 1;
    std::map<BitmapHandle, HBITMAP> bitmaps_;
    BitmapHandle nextBitmap_ = 1;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend() { return std::make_unique<Win32Backend>(); }

// Windows always has a screen for the window console.
bool detail::displayAvailable() { return true; }

// The terminal console is a POSIX one; a Windows console window is not driven with
// escape sequences, so the window console is the only screen here.
std::unique_ptr<Backend> makeTerminalBackend() { return nullptr; }

}  // namespace platform
