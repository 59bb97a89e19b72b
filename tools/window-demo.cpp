// window-demo: opens the window console backend on its own, draws an 80 x 25 grid
// (the sixteen console colours, accented text, a caret) and writes every key and
// mouse message it receives on the grid and on stdout, one line each. Right mouse
// button: the zoomed view, as the console's magnifier does. Closes on the close
// button, on Esc pressed twice, or after the given number of seconds.
//
//   build/bin/window-demo [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "formats/codepage.h"
#include "platform/platform.h"

using namespace platform;

namespace {

constexpr int columns = 80, rows = 25;
constexpr Rgb colours[16] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
                             {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
                             {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
                             {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255}};

WindowHandle window = 0;
FontHandle font = 0;
int cellWidth = 8, cellHeight = 16, ascent = 12;
std::uint8_t chars[rows][columns];
std::uint8_t attrs[rows][columns];
int logRow = 12;
int escapes = 0;
BitmapHandle zoom = 0;

void drawRow(int row) {
    for (int c = 0; c < columns;) {
        int end = c;
        while (end < columns && attrs[row][end] == attrs[row][c]) ++end;
        std::uint8_t a = attrs[row][c];
        drawCells(window, row, c, &chars[row][c], end - c, colours[a & 15], colours[a >> 4]);
        c = end;
    }
}

void put(int row, int column, const std::string& utf8, std::uint8_t attr) {
    std::string text = formats::utf8ToCp1252(utf8);
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns; ++i) {
        chars[row][column + i] = static_cast<std::uint8_t>(text[i]);
        attrs[row][column + i] = attr;
    }
}

void log(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (logRow >= rows) {   // scroll the log part of the grid
        std::memmove(chars[12], chars[13], sizeof chars[0] * (rows - 13));
        std::memmove(attrs[12], attrs[13], sizeof attrs[0] * (rows - 13));
        logRow = rows - 1;
    }
    std::memset(chars[logRow], ' ', columns);
    std::memset(attrs[logRow], 0x0F, columns);
    put(logRow, 0, line, 0x0E);
    ++logRow;
    invalidate(window, nullptr, false);
}

const char* messageName(std::uint32_t m) {
    switch (m) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    default: return "?";
    }
}

std::string modifiers() {
    std::string s;
    if (getKeyState(VK_SHIFT) < 0) s += "S";
    if (getKeyState(VK_CONTROL) < 0) s += "C";
    if (getKeyState(VK_MENU) < 0) s += "A";
    return s.empty() ? "-" : s;
}

void zoomAt(LParam lParam) {
    int x = static_cast<int>(lParam & 0xFFFF), y = static_cast<int>((lParam >> 16) & 0xFFFF);
    int w = columns * cellWidth, h = rows * cellHeight, f = 2;
    Rect source{std::max(0, x - x / f), std::max(0, y - y / f), 0, 0};
    source.right = source.left + w / f;
    source.bottom = source.top + h / f;
    stretchBitmap(window, zoom, source, Rect{0, 0, w, h});
}

LResult procedure(WindowHandle w, std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_PAINT: {
        Rect r = beginPaint(w);
        int first = std::max(0, r.top / cellHeight), last = std::min(rows, (r.bottom + cellHeight - 1) / cellHeight);
        for (int row = first; row < last; ++row) drawRow(row);
        endPaint(w);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR: {
        char line[96];
        if (message == WM_CHAR) {
            std::uint8_t c = static_cast<std::uint8_t>(wParam);
            std::string shown = c >= 32 ? formats::cp1252ToUtf8(std::string(1, static_cast<char>(c))) : std::string("^") +
                                                                                                    static_cast<char>(c + 64);
            std::snprintf(line, sizeof line, "%-14s char=%3u '%s' mods=%s", messageName(message), c, shown.c_str(),
                          modifiers().c_str());
        } else {
            std::snprintf(line, sizeof line, "%-14s vk=%3u mods=%s%s", messageName(message),
                          static_cast<unsigned>(wParam), modifiers().c_str(), (lParam & 0x40000000) && message == WM_KEYDOWN ? " repeat" : "");
        }
        log(line);
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE && ++escapes == 2) postMessage(w, WM_CLOSE, 0, 0);
        if (message == WM_KEYDOWN && wParam != VK_ESCAPE) escapes = 0;
        return 0;
    }
    case WM_RBUTTONDOWN:
        log(messageName(message));
        if (!zoom) zoom = snapshotClient(w, columns * cellWidth, rows * cellHeight);
        zoomAt(lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (zoom) zoomAt(lParam);
        return 0;
    case WM_RBUTTONUP:
        log(messageName(message));
        if (zoom) freeBitmap(zoom), zoom = 0;
        invalidate(w, nullptr, true);
        return 0;
    case WM_SETFOCUS:
        std::printf("WM_SETFOCUS\n");
        showCaretAt(w, 0, rows - 1);
        return 0;
    case WM_KILLFOCUS:
        std::printf("WM_KILLFOCUS\n");
        destroyCaret();
        return 0;
    case WM_CLOSE:
        std::printf("WM_CLOSE\n");
        std::fflush(stdout);
        std::exit(0);
    default:
        return defWindowProc(w, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    auto b = makeWindowBackend();
    if (!b->start()) {
        std::fprintf(stderr, "window-demo: no display\n");
        return 1;
    }
    installBackend(std::move(b));

    SystemMetrics sm = systemMetrics();
    FontRequest request;
    std::strcpy(request.face, "Lucida Console");
    request.width = sm.workArea.width() * 13 / 1024;
    request.height = sm.workArea.height() * 28 / 734;
    font = createFont(request);
    FontMetrics m = fontMetrics(font);
    cellWidth = m.averageWidth;
    cellHeight = m.height + m.externalLeading;
    ascent = m.ascent;
    std::printf("screen %dx%d work area %dx%d font %dx%d (asked %dx%d) ascent %d\n", sm.screenWidth, sm.screenHeight,
                sm.workArea.width(), sm.workArea.height(), cellWidth, cellHeight, request.width, request.height, ascent);

    std::memset(chars, ' ', sizeof chars);
    std::memset(attrs, 0x0F, sizeof attrs);
    put(0, 0, "Console de janela \xE2\x80\x94 teste de cores e teclas (Esc duas vezes fecha)", 0x1F);
    for (int i = 0; i < 16; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, " cor %2d ", i);
        put(2 + i / 8, (i % 8) * 10, label, static_cast<std::uint8_t>(i << 4 | (i == 15 || i == 7 || i >= 10 ? 0 : 15)));
    }
    put(5, 0, "Acentua\xC3\xA7\xC3\xA3o: \xC3\xA1 \xC3\xA9 \xC3\xAD \xC3\xB3 \xC3\xBA \xC3\xA2 \xC3\xAA \xC3\xB4 "
              "\xC3\xA3 \xC3\xB5 \xC3\xA7 \xC3\x87 \xC3\xBC \xE2\x82\xAC \xC2\xA7 \xC2\xAA \xC2\xBA",
        0x0F);
    put(6, 0, "Texto amarelo sobre azul", 0x1E);
    put(6, 30, "Vermelho sobre preto", 0x0C);
    put(6, 55, "Verde claro", 0x0A);
    put(7, 0, "Sublinhado____ barras |||| caixas []{}() 0123456789", 0x07);
    put(9, 0, "Teclas recebidas:", 0x0B);
    char title[] = "window-demo";
    window = createWindow(procedure, title, 2 * sm.frameWidth + columns * cellWidth,
                          2 * sm.frameHeight + sm.captionHeight + rows * cellHeight);
    if (!window) {
        std::fprintf(stderr, "window-demo: the window cannot be created\n");
        return 1;
    }
    setCellGrid(window, columns, rows, font);
    showWindow(window, true);
    updateWindow(window);
    Rect frame = windowRect(window), client = clientRect(window);
    std::printf("window frame %d,%d-%d,%d client %dx%d active %d\n", frame.left, frame.top, frame.right, frame.bottom,
                client.width(), client.height(), isActiveWindow(window) ? 1 : 0);
    std::fflush(stdout);

    std::uint64_t end = seconds > 0 ? tickCount() + static_cast<std::uint64_t>(seconds * 1000) : 0;
    for (;;) {
        Message msg;
        while (peekMessage(msg, 0, true)) dispatchMessage(msg);
        if (end && tickCount() >= end) break;
        backend().waitEvents(50);
    }
    return 0;
}
