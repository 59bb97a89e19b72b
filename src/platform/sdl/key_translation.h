// Keyboard translation for the window backend: SDL key events and typed text in,
// the console's key messages out (virtual key, message, modifier state, character).
//
// Pure functions of their arguments (no display, no SDL state), so every rule can be
// checked in a table:
// - a key event gives WM_KEYDOWN/WM_KEYUP, or the system variants while Alt is held
//   without Ctrl and for F10 without Ctrl;
// - AltGr counts as Ctrl+Alt held, so its keys are ordinary keys and its text arrives;
// - the control characters SDL sends no text for (Enter, Esc, Tab, Backspace, Ctrl with
//   a letter) are made from the key-down; all other characters come from text input,
//   which is dropped while Alt alone, Ctrl alone or the logo key is held.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string>

namespace platform::sdl {

// Virtual keys the console vocabulary does not name but the keyboard has.
constexpr int VK_NUMPAD0 = 0x60;   // ..0x69 for 9
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_APPS = 0x5D;
constexpr int VK_OEM_102 = 0xE2;   // the extra key beside the left Shift

struct KeyTranslation {
    std::uint32_t message = 0;   // WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP; 0 = no key message
    int virtualKey = 0;          // 0 = a key the console has no code for
    std::uint8_t keyState = 0;   // MOD_SHIFT_DOWN | MOD_CONTROL_DOWN | MOD_MENU_DOWN
    int character = -1;          // code page 1252 WM_CHAR made from this key-down, -1 none
};

// The console's modifier bits for an SDL modifier mask (AltGr = Ctrl + Alt).
std::uint8_t keyStateOf(std::uint16_t mod);
// The virtual key of a key; NumLock (in `mod`) decides what the keypad keys are.
int virtualKeyOf(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod);
KeyTranslation translateKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod, bool down);
// The code page 1252 characters of an SDL text-input event typed with `mod` held:
// empty when the text is to be dropped; characters without a code are left out.
std::string translateText(const char* utf8, std::uint16_t mod);

}  // namespace platform::sdl
