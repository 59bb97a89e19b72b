// The console screen: an 80 x 25 grid of code page 1252 characters with colour
// attributes, shown on the console window. Its modules: the grid and what it shows
// (screen.cpp), the window and its procedure (console_window.cpp), the message pumps
// (pumps.cpp), the magnifier (magnifier.cpp), the clipboard and clock helpers
// (clipboard_clock.cpp) and the way the program ends (ending.cpp).
//
// Columns and rows of the operations are 1-based. The attribute byte keeps the
// foreground colour index in its low four bits and the background in the high four.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/pumps.h"
#include "platform/types.h"

namespace console {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;

struct TextArea {
    int left = 0, top = 0, right = screenColumns - 1, bottom = screenRows - 1;   // 0-based, inclusive
};

// Shared state.
extern std::uint8_t currentAttribute;
extern TextArea textArea;
extern bool breakCheck;

// Module start-up: the state before the program's own code runs (no window yet),
// the standard streams bound to the console, the exit handler installed.
void startUp();

bool consoleOpen();
void writeBlock(const std::uint8_t* bytes, std::uint16_t count);
void writeText(std::string_view text);   // writeBlock of a whole text
void writeChar(std::uint8_t byte);
void moveCursor(int column, int row);
int cursorColumn();
int cursorRow();
void clearToLineEnd();
void setForeground(int colour);
void setBackground(int colour);
std::uint8_t screenCharAt(int column, int row);
std::uint8_t screenAttrAt(int column, int row);


void copyToClipboard(const char* text);
void pasteFromClipboard(char* buffer, std::size_t capacity);

void todayDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& weekday);
void clockTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);

// Discards pending keys, destroys the window and ends the program with exitCode.
[[noreturn]] void closeConsole(int exitCode = 0);

// Internal: whether getKey is blocked (shows the caret while focused).
void setWaitingForKey(bool waiting);

}  // namespace console
