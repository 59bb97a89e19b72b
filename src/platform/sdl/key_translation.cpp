#include "platform/sdl/key_translation.h"

#include "formats/codepage.h"
#include "platform/types.h"

namespace platform::sdl {

namespace {
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_ABNT_C1 = 0xC1;   // the Brazilian keyboard's extra / key

bool altGrHeld(std::uint16_t mod) { return (mod & (KMOD_RALT | KMOD_MODE)) != 0; }

// A keypad key is a digit while NumLock is on and a cursor key otherwise.
int keypad(bool numLock, int digit, int cursorKey) { return numLock ? VK_NUMPAD0 + digit : cursorKey; }
}  // namespace

std::uint8_t keyStateOf(std::uint16_t mod) {
    std::uint8_t state = 0;
    if (mod & KMOD_SHIFT) state |= MOD_SHIFT_DOWN;
    if ((mod & KMOD_CTRL) || altGrHeld(mod)) state |= MOD_CONTROL_DOWN;
    if ((mod & KMOD_ALT) || altGrHeld(mod)) state |= MOD_MENU_DOWN;
    return state;
}

int virtualKeyOf(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod) {
    // Letters follow the layout (the key that types 'a' is A); keys that type no Latin
    // letter are named by their place, as are digits and punctuation.
    if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a' + 'A');
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return VK_F1 + (scancode - SDL_SCANCODE_F1);
    const bool numLock = (mod & KMOD_NUM) != 0;
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAUSE: return (mod & KMOD_CTRL) ? VK_CANCEL : VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_0: return keypad(numLock, 0, VK_INSERT);
    case SDL_SCANCODE_KP_1: return keypad(numLock, 1, VK_END);
    case SDL_SCANCODE_KP_2: return keypad(numLock, 2, VK_DOWN);
    case SDL_SCANCODE_KP_3: return keypad(numLock, 3, VK_NEXT);
    case SDL_SCANCODE_KP_4: return keypad(numLock, 4, VK_LEFT);
    case SDL_SCANCODE_KP_5: return numLock ? VK_NUMPAD0 + 5 : 0x0C;   // VK_CLEAR
    case SDL_SCANCODE_KP_6: return keypad(numLock, 6, VK_RIGHT);
    case SDL_SCANCODE_KP_7: return keypad(numLock, 7, VK_HOME);
    case SDL_SCANCODE_KP_8: return keypad(numLock, 8, VK_UP);
    case SDL_SCANCODE_KP_9: return keypad(numLock, 9, VK_PRIOR);
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_INTERNATIONAL1: return VK_ABNT_C1;
    default: return 0;
    }
}

KeyTranslation translateKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod, bool down) {
    KeyTranslation t;
    t.keyState = keyStateOf(mod);
    t.virtualKey = virtualKeyOf(sym, scancode, mod);
    if (t.virtualKey == 0) return t;
    bool ctrl = (t.keyState & MOD_CONTROL_DOWN) != 0;
    bool alt = (t.keyState & MOD_MENU_DOWN) != 0;
    // The left Alt key is a system key itself, also on its release (when the modifier
    // mask no longer holds it); AltGr is not.
    if (t.virtualKey == VK_MENU && scancode != SDL_SCANCODE_RALT && scancode != SDL_SCANCODE_MODE) alt = true;
    bool system = (alt && !ctrl) || (t.virtualKey == VK_F10 && !ctrl);
    t.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (!down || alt) return t;   // Alt alone types nothing; AltGr's characters come as text
    const int vk = t.virtualKey;
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z') t.character = vk - 'A' + 1;
        else if (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE) t.character = vk;
        // The bracket keys make the control codes after Ctrl+Z: Ctrl+[ 27, Ctrl+\ 28, Ctrl+] 29.
        else if (vk == VK_OEM_4) t.character = 27;
        else if (vk == VK_OEM_5) t.character = 28;
        else if (vk == VK_OEM_6) t.character = 29;
    } else if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_BACK) {
        t.character = vk;
    }
    return t;
}

std::string translateText(const char* utf8, std::uint16_t mod) {
    std::string out;
    if (!utf8 || (mod & KMOD_GUI)) return out;
    std::uint8_t state = keyStateOf(mod);
    bool ctrl = (state & MOD_CONTROL_DOWN) != 0, alt = (state & MOD_MENU_DOWN) != 0;
    // Alt alone makes the key an Alt code; Ctrl alone made a control code at the
    // key-down. Both together are AltGr (or Ctrl+Alt, which means the same).
    if (ctrl != alt) return out;
    std::string text = utf8;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = formats::decodeUtf8(text, pos);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        if (c == 0xFFFD) continue;   // malformed
        int byte = formats::unicodeToCp1252(c);
        out.push_back(static_cast<char>(byte >= 0 ? byte : formats::characterOutsideCodePage));
    }
    return out;
}

}  // namespace platform::sdl
