// The operating-system seam: everything the core needs of the host, and nothing else.
//
// Messages: one queue per process, fed by the backends (keyboard, mouse, focus, close)
// and by background threads (audio completions, wake-ups); the core takes them only
// inside its pumps. Windows: one console window with a window procedure, an update
// region that yields WM_PAINT, and a grid of character cells to show.
//
// Backends: "window" (SDL2), "terminal" (ANSI over a tty), "invisible" (no screen,
// real clock) and "headless" (virtual clock, scripted keys, captured output).
// `startUp` picks one from KALIMO_CONSOLE or from what the host offers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// ---- start-up ----------------------------------------------------------------
// What a program needs of its console. Interactive: a screen and keys. IfAvailable:
// a screen when there is one (a key can then stop the sound), else the invisible
// console. Invisible: never a screen; it shows nothing, takes no keys and keeps
// real time, so sound still reaches the device from scripts and pipes.
enum class ConsoleUse { Interactive, IfAvailable, Invisible };

// Chooses and starts the console backend. KALIMO_CONSOLE=window|terminal|headless|
// invisible forces one (but for ConsoleUse::Invisible); otherwise a display gives the
// window, a terminal the terminal backend. A backend that cannot start falls back
// (window -> terminal -> invisible when the use allows it, else an error). Returns
// false with a message on stderr when nothing usable is left. argv[0] is kept as
// the module path.
bool startUp(int argc, char** argv, ConsoleUse use = ConsoleUse::Interactive);
const char* backendName();
// The name the program's own lines on stderr begin with: "kalimo" unless the
// program names itself before it starts up.
void setProgramLabel(const char* label);
const char* programLabel();

// ---- messages ------------------------------------------------------------------
void postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);  // any thread
void postInputMessage(const Message& message);   // backends: carries the key state
void postQuitMessage(int exitCode);
// Takes (remove=true) or looks at the oldest message for `filter` (0 = any window of
// the thread). When nothing is queued, a window with a pending update region yields
// WM_PAINT (not removed; painting validates it). A quit message matches any filter.
bool peekMessage(Message& out, WindowHandle filter, bool remove);
// Blocks until a message is queued (headless: advances the virtual clock).
void waitMessage();
void translateMessage(const Message& message);   // backends already post WM_CHAR
LResult dispatchMessage(const Message& message);
// Negative when the key was down at the time of the last message taken.
short getKeyState(int virtualKey);
// Set by the console while it blocks for a key; scripted input is delivered then.
void setWaitingForKey(bool waiting);
// Keyboard messages (WM_KEYDOWN .. WM_SYSCHAR) are taken only while `canTake` says the
// oldest of them fits; until then they wait, in order, and other messages pass them.
// So typed-ahead or pasted keys beyond what the console holds are kept, not lost.
// `canTake` runs inside the queue's lock on the program's thread: it must not call
// into the platform.
void setKeyboardGate(std::function<bool(const Message&)> canTake);

// Blocks until a message is queued, a backend wakes it, or `milliseconds` pass: the
// thread's half of waiting on a handle (a speech engine's completion) without missing
// a key. Headless: see beginBackgroundWork; otherwise the clock moves to the next
// scheduled event or `milliseconds` later, whichever comes first.
void waitMessageTimeout(unsigned milliseconds);

// Message-only windows: a procedure that receives the messages posted to its handle
// (from any thread) when the program's pumps dispatch them; nothing is shown. Speech
// engines use them to hand their threads' notices to the main thread.
WindowHandle createMessageWindow(WindowProc procedure);
void destroyMessageWindow(WindowHandle window);   // drops what is still queued for it

// Work a platform thread does for the program (a speech engine synthesizing), any
// thread. While some runs, the headless world's clock stands still and its waits last
// in real time, so the work's results come at the virtual time it was asked for.
void beginBackgroundWork();
void endBackgroundWork();
bool backgroundWorkRunning();

// ---- windows -------------------------------------------------------------------
struct MinMaxInfo {
    int maxWidth = 0, maxHeight = 0;
    int maxTrackWidth = 0, maxTrackHeight = 0;
    int minTrackWidth = 0, minTrackHeight = 0;
};

// Sends WM_GETMINMAXINFO (lParam = MinMaxInfo*) and WM_CREATE to the procedure
// before returning. One window at a time; returns 0 on failure.
WindowHandle createWindow(WindowProc procedure, const std::string& titleCp1252, int width, int height);
void showWindow(WindowHandle window, bool maximized);   // gives it the focus (WM_SETFOCUS)
void destroyWindow(WindowHandle window);                // sends WM_DESTROY
bool isWindow(WindowHandle window);
void setWindowProc(WindowHandle window, WindowProc procedure);
LResult defWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
void setWindowTitle(WindowHandle window, const std::string& titleCp1252);
void enableCloseItem(WindowHandle window);
void invalidate(WindowHandle window, const Rect* area, bool erase);   // null = whole client
void updateWindow(WindowHandle window);   // paints a pending update region now
Rect clientRect(WindowHandle window);
Rect windowRect(WindowHandle window);     // outer frame in screen pixels
bool isActiveWindow(WindowHandle window);
SystemMetrics systemMetrics();
bool keyUpSupported();   // false on a terminal: no key releases arrive there

// ---- drawing -------------------------------------------------------------------
// The window shows a grid of cells; the core says which cells changed and the backend
// shows them (in pixels, in a terminal's cells, or in the headless world's record).
// Drawing between beginDrawing/endDrawing (or beginPaint/endPaint) is shown at the
// outermost end. Colours are final RGB values; text is code page 1252; rows and
// columns are 0-based.
void setCellGrid(WindowHandle window, int columns, int rows, FontHandle font);   // after createWindow
void beginDrawing(WindowHandle window);
void endDrawing(WindowHandle window);
Rect beginPaint(WindowHandle window, bool* erase = nullptr);   // takes the update region (pixels)
void endPaint(WindowHandle window);
void drawCells(WindowHandle window, int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg);
// Moves the rows of `cells` (right and bottom exclusive) up one; the bottom one comes blank in `fill`.
void scrollCellsUp(WindowHandle window, const Rect& cells, Rgb fill);
// The magnifier's picture of the window and its stretch, in pixels (0: no picture).
BitmapHandle snapshotClient(WindowHandle window, int width, int height);
void stretchBitmap(WindowHandle window, BitmapHandle bitmap, const Rect& source, const Rect& dest);
void freeBitmap(BitmapHandle bitmap);

FontHandle createFont(const FontRequest& request);   // 0 when nothing fits
void deleteFont(FontHandle font);
FontMetrics fontMetrics(FontHandle font);            // 0 = the system fixed font

// The caret under a cell of the grid; destroyCaret takes it away.
void showCaretAt(WindowHandle window, int column, int row);
void destroyCaret();

// ---- system services -------------------------------------------------------------
bool setClipboardText(const std::string& cp1252);
// False when the clipboard cannot be opened; an empty text when it holds none.
bool getClipboardText(std::string& cp1252);
// The host's beep; it needs no sound files. MB_ICONHAND is the one for an error.
constexpr unsigned MB_ICONHAND = 0x10;
void messageBeep(unsigned type);
// A looping in-memory RIFF WAV image (tone service); a new one replaces the old.
void playSoundLoop(const std::vector<std::uint8_t>& wavImage);
void stopSoundLoop();

// Sets a variable of this process's environment (and of the programs it starts).
bool setEnvironment(const std::string& name, const std::string& value);

std::uint64_t tickCount();         // milliseconds since start-up (virtual when headless)
void sleepMs(unsigned milliseconds);
struct LocalTime {
    int year = 0, month = 0, day = 0, weekday = 0;   // weekday 0 = Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime localTime();

// Ends the program: runs the exit handlers (last added first), restores the host
// (terminal modes, windows), writes KALIMO_SCREEN_DUMP, then exits with the code.
// In a test harness (setExitThrows) it throws ProgramExit instead of ending the process.
[[noreturn]] void exitProgram(int code);
void addExitHandler(std::function<void()> handler);
struct ProgramExit {
    int code;
};
void setExitThrows(bool throws);

// ---- files and folders ---------------------------------------------------------
// Paths are core paths (code page 1252, see directory.h), but for modulePath.
#ifdef _WIN32
constexpr char pathSeparator = '\\';
#else
constexpr char pathSeparator = '/';
#endif
std::string currentDirectory();                       // no trailing separator but for the root
bool setCurrentDirectory(const std::string& path);
std::string modulePath();                             // the program's own file, as the host names it
std::string programDirectory();                       // the folder that holds it
// Where the program counts as started: the current directory at start-up on POSIX,
// the program's own folder on Windows (a shortcut may start it anywhere).
std::string startingDirectory();
std::string windowsDirectory();                       // see folders.cpp for the search
// The Windows directory first, then the folders searched after it (most personal
// first, the installation's own last); KALIMO_WINDIR stands alone.
std::vector<std::string> settingsDirectories();
std::string installDataDirectory();                   // share/kalimo of this installation
std::string installConfigDirectory();                 // etc/kalimo of this installation
std::string installLibraryDirectory();                // lib/kalimo of this installation (a host path)
// The message catalogs: share/locale of this installation, locale beside the programs
// on Windows (a host path).
std::string installLocaleDirectory();
bool fileExists(const std::string& path);

// Profile strings over an INI file, read anew on each call. `file` without a
// directory means the copies in settingsDirectories(), key by key: the first copy
// that has the key gives its value, even an empty one. Copies at most size - 1 bytes
// of the value (or the default) and returns their count. Section and key names compare
// without regard to case; blanks around names and values are ignored; a value in
// matching quotes loses them. A file saved in UTF-8 (with or without a byte order
// mark) or UTF-16 is read as the code page 1252 text it holds, and the encoding
// told once on standard error.
unsigned getPrivateProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                 char* buffer, unsigned size, const std::string& file);
std::string getProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             unsigned size, const std::string& file);
// The size that reads a value whole: paths are never cut.
constexpr unsigned wholeValue = ~0u;
// The copy of `file` that gives the key (its whole value in `value`), or "" when none does.
std::string profileSource(const std::string& section, const std::string& key, const std::string& file,
                          std::string& value);

}  // namespace platform
