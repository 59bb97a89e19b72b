/*
 * Turns key names and single characters into KeyStroke values with the help of two tables.
 * parseKeyCombo strips modifier prefixes, then tries function keys, named keys and finally a
 * single character, in that order. The last path starts from strokeForCharacter, which supplies
 * the key and any Shift the character implies, and then works out the character again under the
 * combined modifiers. The output is written only on success, so a failed parse leaves the caller's
 * stroke as it was.
 */
#include "platform/key_stroke.h"

#include <cctype>
#include <string>

#include "formats/codepage.h"
#include "platform/types.h"

namespace platform {

namespace {
struct Named {
    const char* name;
    int vk;
    // The character the key types without modifiers, or -1 for a key that types none.
    int character;
};
constexpr Named named[] = {
    {"enter", VK_RETURN, 13}, {"esc", VK_ESCAPE, 27},   {"escape", VK_ESCAPE, 27}, {"tab", VK_TAB, 9},
    {"space", VK_SPACE, 32},  {"backspace", VK_BACK, 8}, {"up", VK_UP, -1},         {"down", VK_DOWN, -1},
    {"left", VK_LEFT, -1},    {"right", VK_RIGHT, -1},   {"home", VK_HOME, -1},     {"end", VK_END, -1},
    {"pageup", VK_PRIOR, -1}, {"pagedown", VK_NEXT, -1}, {"insert", VK_INSERT, -1}, {"delete", VK_DELETE, -1},
    {"break", VK_CANCEL, -1},
};

// US layout punctuation: the key and whether Shift makes the character.
struct Punct {
    char ch;
    int vk;
    bool shifted;
};
constexpr Punct punctuation[] = {
    {';', VK_OEM_1, false},      {':', VK_OEM_1, true},      {'=', VK_OEM_PLUS, false}, {'+', VK_OEM_PLUS, true},
    {',', VK_OEM_COMMA, false},  {'<', VK_OEM_COMMA, true},  {'-', VK_OEM_MINUS, false}, {'_', VK_OEM_MINUS, true},
    {'.', VK_OEM_PERIOD, false}, {'>', VK_OEM_PERIOD, true}, {'/', VK_OEM_2, false},    {'?', VK_OEM_2, true},
    {'`', VK_OEM_3, false},      {'~', VK_OEM_3, true},      {'[', VK_OEM_4, false},    {'{', VK_OEM_4, true},
    {'\\', VK_OEM_5, false},     {'|', VK_OEM_5, true},      {']', VK_OEM_6, false},    {'}', VK_OEM_6, true},
    {'\'', VK_OEM_7, false},     {'"', VK_OEM_7, true},      {'!', '1', true},          {'@', '2', true},
    {'#', '3', true},            {'$', '4', true},           {'%', '5', true},          {'^', '6', true},
    {'&', '7', true},            {'*', '8', true},           {'(', '9', true},          {')', '0', true},
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What the character message holds once the modifiers have done their work.
int characterUnder(std::uint8_t mods, int plain, bool letter) {
    bool ctrl = mods & MOD_CONTROL_DOWN, alt = mods & MOD_MENU_DOWN;
    if (alt && !ctrl) return -1;   // a system key: no character for the console
    if (ctrl && alt) return -1;    // AltGr with a letter of a layout that has none
    if (ctrl) {
        // The low five bits give the control code: 'q' is 113, and 113 & 31 is 17. Upper and lower
        // case give the same code.
        if (letter) return (plain & 0x1F);
        if (plain == 13 || plain == 8 || plain == 27) return plain;
        if (plain == '[') return 27;
        if (plain == '\\') return 28;
        if (plain == ']') return 29;
        return -1;
    }
    return plain;
}
}  // namespace

// A character that is in neither the branches nor the table, such as an accented letter, keeps
// virtual key 0 and is carried by its code alone.
KeyStroke strokeForCharacter(std::uint8_t c) {
    KeyStroke k;
    k.character = c;
    if (std::isalpha(c) && c < 128) {
        k.virtualKey = std::toupper(c);
        if (std::isupper(c)) k.modifiers = MOD_SHIFT_DOWN;
    } else if (std::isdigit(c)) {
        k.virtualKey = c;
    } else if (c == ' ') {
        k.virtualKey = VK_SPACE;
    } else {
        for (const Punct& p : punctuation)
            if (p.ch == static_cast<char>(c)) {
                k.virtualKey = p.vk;
                if (p.shifted) k.modifiers = MOD_SHIFT_DOWN;
            }
    }
    return k;
}

bool parseKeyCombo(const std::string& combo, KeyStroke& out) {
    std::uint8_t mods = 0;
    std::string rest = combo;
    for (;;) {
        std::size_t plus = rest.find('+');
        // A plus sign at the very start or end belongs to the key, not to a prefix. "Ctrl++"
        // therefore loses "Ctrl+" and leaves "+", which is looked up as a character.
        if (plus == std::string::npos || plus + 1 >= rest.size() || plus == 0) break;
        std::string prefix = lower(rest.substr(0, plus));
        if (prefix == "ctrl" || prefix == "control") mods |= MOD_CONTROL_DOWN;
        else if (prefix == "alt") mods |= MOD_MENU_DOWN;
        else if (prefix == "shift") mods |= MOD_SHIFT_DOWN;
        else break;
        rest = rest.substr(plus + 1);
    }
    if (rest.empty()) return false;
    KeyStroke k;
    std::string name = lower(rest);
    if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int n = std::atoi(name.c_str() + 1);
        // Comparing with the rebuilt name refuses leading zeros and trailing text: "f01" and "f1x"
        // both read as 1 but differ from "f1".
        if (n < 1 || n > 12 || name != "f" + std::to_string(n)) return false;
        k.virtualKey = VK_F1 + n - 1;
        k.modifiers = mods;
        out = k;
        return true;
    }
    for (const Named& n : named)
        if (name == n.name) {
            k.virtualKey = n.vk;
            // Break always carries Ctrl, whether or not the combination names it.
            k.modifiers = mods | (n.vk == VK_CANCEL ? MOD_CONTROL_DOWN : 0);
            k.character = n.character < 0 ? -1 : characterUnder(k.modifiers, n.character, false);
            out = k;
            return true;
        }
    // Converts the text as written, not the lowered name, so that "Q" still implies Shift.
    std::string bytes = formats::utf8ToCp1252(rest, '\0');
    if (bytes.size() != 1 || bytes[0] == '\0') return false;
    auto c = static_cast<std::uint8_t>(bytes[0]);
    k = strokeForCharacter(c);
    k.modifiers |= mods;
    if (std::isalpha(c) && c < 128) {
        // Shift counts from either source: "Q" and "Shift+q" both give 'Q'.
        bool upper = k.modifiers & MOD_SHIFT_DOWN;
        int plain = upper ? std::toupper(c) : std::tolower(c);
        k.character = characterUnder(k.modifiers, plain, true);
    } else if (std::isdigit(c) && (mods & MOD_SHIFT_DOWN)) {
        // Looks the table up in reverse, from key to shifted character: "Shift+1" finds '!' on key
        // '1'. With Ctrl or Alt also held the result is -1.
        for (const Punct& p : punctuation)
            if (p.vk == c && p.shifted) k.character = characterUnder(k.modifiers, static_cast<std::uint8_t>(p.ch), false);
    } else {
        k.character = characterUnder(k.modifiers, c, false);
    }
    out = k;
    return true;
}

}  // namespace platform
