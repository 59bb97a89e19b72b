// A small program for the terminal console's end-to-end test. It opens the console on
// the terminal it runs in, draws a coloured title line and a mark in the last row, and
// echoes every key message it gets: on the screen, and one per line into LOGFILE
// ("down VK MODS", "sys VK MODS", "up VK MODS", "char CODE MODS", and "paint" for
// each repaint).
// Ctrl+Q ends it with exit code 0, Ctrl+T aborts it, Ctrl+E calls exit(5), Ctrl+P
// puts "cópia" on the clipboard; the close request gives 3.
//
// Usage: kalimo_terminal_echo LOGFILE PIDFILE
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/platform.h"

using namespace platform;

namespace {
FILE* logFile = nullptr;
std::deque<std::string> lines;
std::string lastChar = " ";
int paints = 0;

constexpr Rgb white{255, 255, 255}, black{0, 0, 0}, yellow{255, 255, 0}, blue{0, 0, 255};

void text(WindowHandle w, int column, int row, const std::string& s, Rgb fg, Rgb bg) {
    drawCells(w, row, column, reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<int>(s.size()), fg, bg);
}

void draw(WindowHandle w) {
    text(w, 0, 0, "KALIMO ECO", yellow, blue);
    text(w, 0, 1, "paints " + std::to_string(paints) + "   ", white, black);
    text(w, 0, 2, "last char: " + lastChar + " ", white, black);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string row = lines[i];
        row.resize(30, ' ');
        text(w, 0, 4 + static_cast<int>(i), row, white, black);
    }
    text(w, 70, 24, "BOTTOM", white, black);
}

// The key state as the message carried it: shift 1, ctrl 2, alt 4.
int modifiers() {
    return (getKeyState(VK_SHIFT) < 0 ? 1 : 0) | (getKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (getKeyState(VK_MENU) < 0 ? 4 : 0);
}

void record(WindowHandle w, const std::string& line) {
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
    if (line == "paint") return;
    lines.push_back(line);
    if (lines.size() > 18) lines.pop_front();
    beginDrawing(w);
    draw(w);
    endDrawing(w);
}

LResult procedure(WindowHandle w, std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_PAINT:
        ++paints;
        beginPaint(w);
        draw(w);
        endPaint(w);
        record(w, "paint");
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        record(w, std::string(message == WM_KEYDOWN ? "down " : "sys ") + std::to_string(wParam) + " " +
                      std::to_string(modifiers()));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        record(w, "up " + std::to_string(wParam) + " " + std::to_string(modifiers()));
        return 0;
    case WM_CHAR: {
        record(w, "char " + std::to_string(wParam) + " " + std::to_string(modifiers()));
        if (wParam >= 32) lastChar = std::string(1, static_cast<char>(wParam));
        beginDrawing(w);
        draw(w);
        endDrawing(w);
        if (wParam == 17) exitProgram(0);
        if (wParam == 20) std::abort();
        if (wParam == 5) std::exit(5);                  // leaves through atexit only
        if (wParam == 16) setClipboardText("c\xf3pia");   // Ctrl+P
        return 0;
    }
    case WM_CLOSE:
        record(w, "close");
        exitProgram(3);
    default:
        return defWindowProc(w, message, wParam, lParam);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kalimo_terminal_echo LOGFILE PIDFILE\n");
        return 2;
    }
    logFile = std::fopen(argv[1], "w");
    if (!logFile) return 2;
    if (FILE* pid = std::fopen(argv[2], "w")) {
        std::fprintf(pid, "%d\n", static_cast<int>(getpid()));
        std::fclose(pid);
    }
    auto terminal = makeTerminalBackend();
    if (!terminal->start()) {
        std::fprintf(stderr, "kalimo_terminal_echo: standard input and output must be a terminal\n");
        return 2;
    }
    installBackend(std::move(terminal));
    WindowHandle w = createWindow(procedure, "Eco \xe1", 80, 25);
    if (!w) exitProgram(2);
    showWindow(w, false);
    setCellGrid(w, 80, 25, 0);
    showCaretAt(w, 12, 2);
    for (;;) {
        waitMessage();
        Message m;
        while (peekMessage(m, 0, true)) {
            if (m.message == WM_QUIT) exitProgram(4);
            dispatchMessage(m);
        }
    }
}
