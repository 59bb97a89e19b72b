#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/appearance.h"
#include "console/keyboard.h"
#include "formats/codepage.h"
#include "platform/platform.h"

namespace console {

using namespace platform;

WindowHandle consoleWindow = 0;
std::uint8_t currentAttribute = 0x0F;
TextArea textArea;
bool breakCheck = true;
WaveDoneHook waveDoneHook;

namespace {

struct ScreenState {
    std::vector<std::uint8_t> chars, attrs;   // screenChars, screenAttrs
    int cursorX = 0, cursorY = 0;             // relative to textArea
    bool open = false, focused = false, waitingKey = false, painting = false, closing = false;
    int cellWidth = 8, cellHeight = 16, baseline = 12, overhang = 0;
    int outerWidth = 0, outerHeight = 0;
    std::string title;
    bool magnifying = false;
    BitmapHandle snapshot = 0;
};
ScreenState screen;

int areaWidth() { return textArea.right - textArea.left + 1; }
int areaHeight() { return textArea.bottom - textArea.top + 1; }
std::size_t cellIndex(int absColumn, int absRow) { return static_cast<std::size_t>(absRow) * screenColumns + absColumn; }

void takeCellMetrics() {
    FontMetrics m = fontMetrics(appearance.font);
    screen.cellWidth = std::max(1, m.averageWidth);
    screen.cellHeight = std::max(1, m.height + m.externalLeading);
    screen.baseline = m.ascent;
    screen.overhang = m.overhang;
}

// Draws absolute columns from..to-1 of an absolute row in runs of equal attribute,
// one text call per run.
void drawCells(int row, int from, int to) {
    if (to <= from || !screen.open) return;
    beginDrawing(consoleWindow);
    int column = from;
    while (column < to) {
        std::uint8_t attr = screen.attrs[cellIndex(column, row)];
        int end = column + 1;
        while (end < to && screen.attrs[cellIndex(end, row)] == attr) ++end;
        textOut(consoleWindow, appearance.font, column * screen.cellWidth + screen.overhang, row * screen.cellHeight,
                &screen.chars[cellIndex(column, row)], end - column, colourOf(attr & 0x0F), colourOf(attr >> 4));
        column = end;
    }
    endDrawing(consoleWindow);
}

// A span of the cursor's row, in columns relative to textArea.
void drawSpan(int from, int to) { drawCells(textArea.top + screen.cursorY, textArea.left + from, textArea.left + to); }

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
        int left = textArea.left * screen.cellWidth, right = (textArea.right + 1) * screen.cellWidth;
        beginDrawing(consoleWindow);
        copyRect(consoleWindow,
                 Rect{left, (textArea.top + 1) * screen.cellHeight, right, (textArea.bottom + 1) * screen.cellHeight},
                 left, textArea.top * screen.cellHeight);
        fillRect(consoleWindow,
                 Rect{left, textArea.bottom * screen.cellHeight, right, (textArea.bottom + 1) * screen.cellHeight},
                 colourOf(currentAttribute >> 4));
        endDrawing(consoleWindow);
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

void paint() {
    screen.painting = true;
    Rect r = beginPaint(consoleWindow);
    if (screen.open) {
        int firstColumn = std::max(0, r.left / screen.cellWidth);
        int endColumn = std::min(screenColumns, (r.right + screen.cellWidth - 1) / screen.cellWidth);
        int firstRow = std::max(0, r.top / screen.cellHeight);
        int endRow = std::min(screenRows, (r.bottom + screen.cellHeight - 1) / screen.cellHeight);
        for (int row = firstRow; row < endRow; ++row) drawCells(row, firstColumn, endColumn);
    }
    endPaint(consoleWindow);
    screen.painting = false;
}

void showCaretNow() {
    createCaret(consoleWindow, screen.cellWidth, 2);
    setCaretPos((textArea.left + screen.cursorX) * screen.cellWidth,
                (textArea.top + screen.cursorY) * screen.cellHeight + screen.baseline);
    showCaret(consoleWindow);
}

void sizeLimits(MinMaxInfo* info) {
    takeCellMetrics();
    if (!info) return;
    SystemMetrics sm = systemMetrics();
    info->maxWidth = info->maxTrackWidth = std::min(screenColumns * screen.cellWidth, sm.screenWidth) + 2 * sm.frameWidth;
    info->maxHeight = info->maxTrackHeight =
        std::min(sm.captionHeight + screenRows * screen.cellHeight, sm.screenHeight) + 2 * sm.frameHeight;
    info->minTrackWidth = 2 * sm.frameWidth + 16 * screen.cellWidth;
    info->minTrackHeight = 2 * sm.frameHeight + 4 * screen.cellHeight + sm.captionHeight;
}

void zoomView(LParam lParam) {
    auto x = static_cast<int>(static_cast<std::uint32_t>(lParam) & 0xFFFF);
    auto y = static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF);
    int f = std::max(1, appearance.zoomFactor);
    int left = std::max(0, x - x / f), top = std::max(0, y - y / f);
    stretchBitmap(consoleWindow, screen.snapshot,
                  Rect{left, top, left + screen.outerWidth / f, top + screen.outerHeight / f},
                  Rect{0, 0, screen.outerWidth, screen.outerHeight});
}

[[noreturn]] void quitNow() {
    if (screen.focused && screen.waitingKey) destroyCaret();
    exitProgram(255);
}

LResult windowProcedure(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    consoleWindow = window;
    switch (message) {
    case WM_CREATE:
        screen.chars.assign(screenColumns * screenRows, ' ');
        screen.attrs.assign(screenColumns * screenRows, currentAttribute);
        textArea = TextArea{};
        screen.open = true;
        return 0;
    case WM_DESTROY:
        screen.chars.clear();
        screen.attrs.clear();
        screen.cursorX = screen.cursorY = 0;
        postQuitMessage(0);
        screen.open = false;
        return 0;
    case WM_SETFOCUS:
        screen.focused = true;
        if (screen.waitingKey) showCaretNow();
        return 0;
    case WM_KILLFOCUS:
        if (screen.waitingKey) destroyCaret();
        screen.focused = false;
        return 0;
    case WM_PAINT:
        paint();
        return 0;
    case WM_CLOSE:
        closeConsole();
    case WM_GETMINMAXINFO:
        sizeLimits(reinterpret_cast<MinMaxInfo*>(lParam));
        return 0;
    case WM_KEYDOWN:
        noteKeyMessage(message, wParam, lParam);
        onKeyDownMessage(wParam);
        return 0;
    case WM_SYSKEYUP:
        noteKeyMessage(message, wParam, lParam);
        return defWindowProc(window, message, wParam, lParam);
    case WM_KEYUP:
        noteKeyMessage(message, wParam, lParam);
        if (brailleMode() != 0 && onBrailleKeyUp(wParam)) return 0;
        return defWindowProc(window, message, wParam, lParam);
    case WM_CHAR:
        onCharMessage(wParam);
        return 0;
    case WM_SYSKEYDOWN:
        noteKeyMessage(message, wParam, lParam);
        if (!breakCheck || wParam == static_cast<WParam>(VK_LEFT) || wParam == static_cast<WParam>(VK_RIGHT)) {
            onKeyDownMessage(wParam);
            return 0;
        }
        return defWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (screen.magnifying) zoomView(lParam);
        return 0;
    case WM_RBUTTONDOWN:
        if (!screen.magnifying) {
            screen.magnifying = true;
            screen.snapshot = snapshotClient(window, screen.outerWidth, screen.outerHeight);
            zoomView(lParam);
        }
        return 0;
    case WM_RBUTTONUP:
        if (screen.magnifying) {
            screen.magnifying = false;
            freeBitmap(screen.snapshot);
            screen.snapshot = 0;
        }
        invalidate(window, nullptr, true);
        return 0;
    case MM_WOM_DONE:
        if (waveDoneHook.enabled && waveDoneHook.handler) {
            waveDoneHook.handler(window, wParam, lParam);
            return 0;
        }
        return defWindowProc(window, message, wParam, lParam);
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

// Runs when the program ends, before the handlers installed earlier.
void exitHandler() {
    if (!screen.open || !isWindow(consoleWindow)) return;
    setWindowTitle(consoleWindow, "Programa terminado");
    enableCloseItem(consoleWindow);
    breakCheck = false;
    setWindowProc(consoleWindow, defWindowProc);
}

void pump(WindowHandle filter) {
    Message m;
    while (peekMessage(m, filter, true)) {
        if (m.message == WM_QUIT) quitNow();
        translateMessage(m);
        dispatchMessage(m);
    }
}

}  // namespace

void startUp() {
    screen = ScreenState{};
    consoleWindow = 0;
    currentAttribute = 0x0F;
    textArea = TextArea{};
    breakCheck = true;
    waveDoneHook = WaveDoneHook{};
    appearance = Appearance{};
    resetKeyboard();
    bindStandardStreams();
    // The title is the program's own path, in the console's code page, as long as the
    // title buffer allows.
    screen.title = formats::utf8ToCp1252(modulePath());
    if (screen.title.size() > 79) screen.title.resize(79);
    addExitHandler(exitHandler);
}

bool consoleOpen() { return screen.open; }

void openConsole() {
    if (screen.open || screen.closing) return;
    readAppearance();
    takeCellMetrics();
    SystemMetrics sm = systemMetrics();
    screen.outerWidth = 2 * sm.frameWidth + screenColumns * screen.cellWidth;
    screen.outerHeight = 2 * sm.frameHeight + screenRows * screen.cellHeight + sm.captionHeight;
    consoleWindow = createWindow(windowProcedure, screen.title, screen.outerWidth, screen.outerHeight);
    if (!consoleWindow || !screen.open) return;
    showWindow(consoleWindow, appearance.maximized);
    updateWindow(consoleWindow);
    setBrailleMode(appearance.brailleMode);
}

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

void pumpMessages() { pump(0); }
void pumpWindowMessages() {
    if (consoleWindow) pump(consoleWindow);
}

void copyToClipboard(const char* text) { setClipboardText(text ? text : ""); }

void pasteFromClipboard(char* buffer, std::size_t capacity) {
    if (capacity == 0 || !buffer) return;
    std::string text;
    if (!getClipboardText(text)) return;
    std::size_t n = std::min(capacity, text.size() + 1);
    std::memcpy(buffer, text.c_str(), n);
    buffer[n - 1] = '\0';
}

void todayDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& weekday) {
    LocalTime t = localTime();
    year = static_cast<std::uint16_t>(t.year);
    month = static_cast<std::uint16_t>(t.month);
    day = static_cast<std::uint16_t>(t.day);
    weekday = static_cast<std::uint16_t>(t.weekday);
}

void clockTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
    LocalTime t = localTime();
    hour = static_cast<std::uint16_t>(t.hour);
    minute = static_cast<std::uint16_t>(t.minute);
    second = static_cast<std::uint16_t>(t.second);
    hundredths = static_cast<std::uint16_t>(t.millisecond / 10);
}

void closeConsole(int exitCode) {
    if (screen.open && !screen.closing) {
        screen.closing = true;
        while (keyAvailable()) getKey();
        if (appearance.font) {
            deleteFont(appearance.font);
            appearance.font = 0;
        }
        setWindowProc(consoleWindow, defWindowProc);
        destroyWindow(consoleWindow);
        screen.open = false;
    }
    exitProgram(exitCode);
}

void setWaitingForKey(bool waiting) {
    if (waiting == screen.waitingKey) return;
    if (waiting) {
        screen.waitingKey = true;
        if (screen.focused) showCaretNow();
    } else {
        if (screen.focused) destroyCaret();
        screen.waitingKey = false;
    }
    platform::setWaitingForKey(waiting);
}

}  // namespace console
