// What sound and speech need of the console without its screen: the window that
// receives the wave device's messages, the hook the player hands finished blocks to,
// the message pumps and the question "is a key waiting?". The WAV player and the
// speech servers ask through this alone, so they stand below the screen and editor.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace console {

using WaveDoneHandler = void (*)(platform::WindowHandle window, platform::WParam wParam, platform::LParam lParam);
struct WaveDoneHook {
    bool enabled = false;
    WaveDoneHandler handler = nullptr;
};

// The message target for the wave device and the speech servers (null until opened).
extern platform::WindowHandle consoleWindow;
extern WaveDoneHook waveDoneHook;

// Opens the console window if it is not open yet.
void openConsole();
void pumpMessages();
void pumpWindowMessages();
// Pumps messages for the time given, no longer once a key is queued.
void sleepPump(std::uint16_t milliseconds);
bool keyAvailable();

// Every stop of all sound counts one: Ctrl alone and the program's own stops. Speech
// that lasts (an engine's utterance, a long file) notes the count when it begins and
// goes no further once it has changed, as it goes no further once a key is queued;
// the count is read after the pumps have run, so a Ctrl just let go is counted.
std::uint32_t speechStops();
void noteSpeechStopped();

}  // namespace console
