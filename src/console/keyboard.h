// The console keyboard: the 64-byte key queue and its producers (characters,
// extended keys as 0 + code, Alt codes, the braille chord keyboard), the readers,
// the announcement tones, and the standard text streams bound to the console.
#pragma once

#include <cstdint>

#include "console/pumps.h"
#include "platform/types.h"

namespace console {

constexpr int keyQueueSize = 64;

struct KeyQueue {
    std::uint8_t bytes[keyQueueSize] = {};
    int count = 0;
};
extern KeyQueue keyQueue;

std::uint8_t getKey();
std::uint16_t readConsoleLine(std::uint8_t* buffer, std::uint16_t capacity);
void setBrailleMode(int mode);
int brailleMode();
void startTone(std::uint16_t frequency);
void stopTone();

// Ctrl pressed and released with no other key between asks for silence, as with a
// screen reader: nothing is queued, and the next keyAvailable (every wait for sound
// asks it) calls this handler. The speech front-end installs its stop here.
using SilenceHandler = void (*)();
extern SilenceHandler silenceHandler;

// Window procedure handlers.
// Every key-down and key-up, whoever handles it: watches for Ctrl alone.
void noteKeyMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);
void onCharMessage(platform::WParam wParam);
void onKeyDownMessage(platform::WParam wParam);
bool onBrailleKeyUp(platform::WParam wParam);   // true when the key was the braille keyboard's

// Binds std::cout (consoleOutput) and std::cin (consoleInput) to the console.
void bindStandardStreams();

// Internal: keyboard state back to its start.
void resetKeyboard();

}  // namespace console
