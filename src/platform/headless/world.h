// The headless world: the backend for tests and scripted runs, and what a test sees
// of it. A virtual clock (sleeping advances it; waiting for a message jumps to the next
// scheduled event), scripted keys (at a virtual time, or when the program next waits
// for a key), and everything the program showed or sounded, captured.
//
// Waiting with nothing queued and nothing scheduled can never end: the world reports
// the deadlock on stderr and ends the program with exit code `deadlockExitCode`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cell_surface.h"
#include "platform/headless/keyscript.h"
#include "platform/platform.h"

namespace platform::headless {

constexpr int deadlockExitCode = 70;

// A fresh world with a headless backend, exit handlers cleared and exitProgram
// throwing ProgramExit (for tests in one process).
void resetWorld();
bool active();

std::uint64_t now();
void scheduleAt(std::uint64_t time, std::function<void()> event);
void scheduleAfter(std::uint64_t delay, std::function<void()> event);
// Runs events due up to `time` and moves the clock there.
void advanceTo(std::uint64_t time);
void setLocalTime(const LocalTime& start);   // the wall clock at virtual time 0

// Input.
void press(const KeyStroke& key);                 // down, character, up, now
void pressCombo(const std::string& combo);        // as in a key script
void typeText(const std::string& utf8);           // every character now
void keyDown(const KeyStroke& key);
void keyUp(const KeyStroke& key);
void loadScript(const std::vector<ScriptEntry>& entries);
bool scriptFinished();
void setActive(bool active);
void mouse(std::uint32_t message, int x, int y);
void closeButton();
void setClipboardAvailable(bool available);

// What happened.
struct DrawCall {
    enum Kind { Text, Scroll, Snapshot, Stretch } kind;
    int column = 0, row = 0;   // Text: where the run starts
    std::string text;          // code page 1252
    Rgb fg, bg;                // Text: its colours; Scroll: the new bottom row's
    Rect source, dest;         // Scroll: the cells (source); Snapshot, Stretch: pixels
    std::uint64_t time = 0;
};
void recordDrawCalls(bool on);
const std::vector<DrawCall>& drawCalls();
void clearDrawCalls();
const CellSurface& surface();
std::string screenText();
std::string title();
bool titleCloseEnabled();
bool windowShown();
struct CaretState {
    bool exists = false, visible = false;
    int column = 0, row = 0;   // the cell it is under
};
CaretState caret();
std::string clipboard();
std::vector<std::uint64_t> beeps();
struct SoundLoopEvent {
    std::uint64_t time;
    bool started;
    std::vector<std::uint8_t> image;
};
const std::vector<SoundLoopEvent>& soundLoops();
void noteSoundLoop(bool started, const std::vector<std::uint8_t>& image);

}  // namespace platform::headless
