// The window record: procedure, update region, focus, drawing batches and caret,
// forwarded to the backend's cells.
#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/window_record.h"

namespace platform {

namespace {
struct WindowRecord {
    WindowHandle handle = 0;
    WindowProc procedure = nullptr;
    bool exists = false;
    bool focused = false;
    Rect update;
    bool erase = false;
    int drawDepth = 0;
};
WindowRecord record;
WindowHandle nextHandle = 0x100;
bool waitingKey = false;

bool valid(WindowHandle w) { return record.exists && w == record.handle; }

LResult send(std::uint32_t message, WParam wParam, LParam lParam) {
    if (!record.exists || !record.procedure) return 0;
    return record.procedure(record.handle, message, wParam, lParam);
}

Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return r.empty() ? Rect{} : r;
}

void presentIfIdle() {
    if (record.drawDepth == 0) backend().present();
}
}  // namespace

bool detail::pendingPaint(Message& out, WindowHandle filter) {
    if (!record.exists || record.update.empty() || (filter != 0 && filter != record.handle)) return false;
    out = Message{};
    out.window = record.handle;
    out.message = WM_PAINT;
    return true;
}

WindowProc detail::procedureOf(WindowHandle window) { return valid(window) ? record.procedure : nullptr; }

bool detail::waitingForKey() { return waitingKey; }
void setWaitingForKey(bool waiting) { waitingKey = waiting; }

SystemMetrics systemMetrics() { return backend().systemMetrics(); }
bool keyUpSupported() { return backend().keyUpSupported(); }

WindowHandle createWindow(WindowProc procedure, const std::string& title, int width, int height) {
    if (record.exists) return 0;
    SystemMetrics sm = backend().systemMetrics();
    int clientWidth = std::max(1, width - 2 * sm.frameWidth);
    int clientHeight = std::max(1, height - 2 * sm.frameHeight - sm.captionHeight);
    if (!backend().createWindow(title, clientWidth, clientHeight)) return 0;
    record = WindowRecord{};
    record.handle = nextHandle++;
    record.procedure = procedure;
    record.exists = true;
    MinMaxInfo info;
    send(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    if (send(WM_CREATE, 0, 0) == -1) {
        backend().destroyWindow();
        record = WindowRecord{};
        return 0;
    }
    return record.handle;
}

void showWindow(WindowHandle window, bool maximized) {
    if (!valid(window)) return;
    backend().showWindow(maximized);
    record.update = backend().clientRect();
    record.erase = true;
    if (!record.focused) {
        record.focused = true;
        send(WM_SETFOCUS, 0, 0);
    }
}

void hostFocusChanged(bool focused) {
    if (!record.exists || record.focused == focused) return;
    record.focused = focused;
    send(focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void hostExposed() {
    if (record.exists) invalidate(record.handle, nullptr, true);
}

WindowHandle hostWindow() { return record.exists ? record.handle : 0; }

void destroyWindow(WindowHandle window) {
    if (!valid(window)) return;
    if (record.focused) {
        record.focused = false;
        send(WM_KILLFOCUS, 0, 0);
    }
    send(WM_DESTROY, 0, 0);
    backend().destroyWindow();
    detail::dropMessagesFor(window);
    record.exists = false;
    record.procedure = nullptr;
    record.update = Rect{};
}

bool isWindow(WindowHandle window) { return valid(window); }

void setWindowProc(WindowHandle window, WindowProc procedure) {
    if (valid(window)) record.procedure = procedure;
}

LResult defWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam) {
    if (!valid(window)) return 0;
    switch (message) {
    case WM_CLOSE:
        destroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WParam>(VK_F4)) postMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT:
        beginPaint(window);
        endPaint(window);
        return 0;
    default:
        return 0;
    }
}

void setWindowTitle(WindowHandle window, const std::string& title) {
    if (valid(window)) backend().setTitle(title);
}

void enableCloseItem(WindowHandle window) {
    if (valid(window)) backend().enableCloseItem();
}

void invalidate(WindowHandle window, const Rect* area, bool erase) {
    if (!valid(window)) return;
    Rect client = backend().clientRect();
    Rect r = area ? intersect(*area, client) : client;
    record.update = unite(record.update, r);
    record.erase = record.erase || erase;
    backend().wake();
}

void updateWindow(WindowHandle window) {
    if (!valid(window) || record.update.empty()) return;
    send(WM_PAINT, 0, 0);
}

Rect clientRect(WindowHandle window) { return valid(window) ? backend().clientRect() : Rect{}; }
Rect windowRect(WindowHandle window) { return valid(window) ? backend().windowRect() : Rect{}; }
bool isActiveWindow(WindowHandle window) { return valid(window) && backend().isActive(); }

void beginDrawing(WindowHandle window) {
    if (valid(window)) ++record.drawDepth;
}

void endDrawing(WindowHandle window) {
    if (!valid(window) || record.drawDepth == 0) return;
    if (--record.drawDepth == 0) backend().present();
}

Rect beginPaint(WindowHandle window, bool* erase) {
    if (!valid(window)) return {};
    Rect r = record.update;
    bool e = record.erase;
    record.update = Rect{};
    record.erase = false;
    ++record.drawDepth;
    if (e) backend().eraseBackground(r);
    if (erase) *erase = e;
    return r;
}

void endPaint(WindowHandle window) { endDrawing(window); }

void setCellGrid(WindowHandle window, int columns, int rows, FontHandle font) {
    if (valid(window)) backend().setGrid(columns, rows, font);
}

void drawCells(WindowHandle window, int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) {
    if (!valid(window) || count <= 0) return;
    backend().showCells(row, column, text, count, fg, bg);
    presentIfIdle();
}

void scrollCellsUp(WindowHandle window, const Rect& cells, Rgb fill) {
    if (!valid(window)) return;
    backend().scrollUp(cells, fill);
    presentIfIdle();
}

BitmapHandle snapshotClient(WindowHandle window, int width, int height) {
    return valid(window) ? backend().snapshot(width, height) : 0;
}

void stretchBitmap(WindowHandle window, BitmapHandle bitmap, const Rect& source, const Rect& dest) {
    if (!valid(window) || !bitmap) return;
    backend().stretch(bitmap, source, dest);
    presentIfIdle();
}

void freeBitmap(BitmapHandle bitmap) {
    if (bitmap) backend().freeBitmap(bitmap);
}

FontHandle createFont(const FontRequest& request) { return backend().createFont(request); }
void deleteFont(FontHandle font) {
    if (font) backend().deleteFont(font);
}
FontMetrics fontMetrics(FontHandle font) { return backend().fontMetrics(font); }

void showCaretAt(WindowHandle window, int column, int row) {
    if (valid(window)) backend().caretAt(column, row);
}
void destroyCaret() { backend().caretOff(); }

}  // namespace platform

namespace platform::detail {
void resetWindowRecord() {
    record = {};
    waitingKey = false;
}
}  // namespace platform::detail
