#include "platform/terminal/key_parser.h"

#include <algorithm>
#include <cstdint>

#include "formats/codepage.h"
#include "platform/types.h"

namespace platform {

namespace {
constexpr char ESC = 0x1b;
constexpr std::size_t maxParameterBytes = 32;   // longer is no key: skip it to its end
constexpr std::size_t maxSs3Digits = 3;
constexpr int maxParameter = 0x10FFFF;   // a key's code point, the largest number a key sequence holds

std::uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8); meta counts as Alt.
std::uint8_t modifiersOf(int parameter) {
    if (parameter < 2) return 0;
    int bits = parameter - 1;
    std::uint8_t mods = 0;
    if (bits & 1) mods |= MOD_SHIFT_DOWN;
    if (bits & (2 | 8)) mods |= MOD_MENU_DOWN;
    if (bits & 4) mods |= MOD_CONTROL_DOWN;
    return mods;
}

void push(std::vector<KeyStroke>& out, int vk, int character, std::uint8_t mods) {
    KeyStroke k;
    k.virtualKey = vk;
    k.character = character;
    k.modifiers = mods;
    out.push_back(k);
}

// Tab, Enter, Backspace and Esc keep their character under Shift alone; Alt or Ctrl
// (but Ctrl with Enter, Backspace and Esc) take it away, as on a keyboard.
int characterUnder(int character, std::uint8_t mods) {
    if (mods & MOD_MENU_DOWN) return -1;
    if ((mods & MOD_CONTROL_DOWN) && character == 9) return -1;
    return character;
}

bool isEraseByte(std::uint8_t b) { return b == 0x7f || b == 0x08; }

// Ctrl+Space: where the terminal cannot report Ctrl alone, this key stands for it:
// Ctrl pressed and let go, which silences and types nothing.
void pushControlAlone(std::vector<KeyStroke>& out) {
    out.push_back({VK_CONTROL, -1, MOD_CONTROL_DOWN});
    out.push_back({VK_CONTROL, -1, 0, true});
}

// A key without escape prefix (or with Alt from the prefix): a control byte, ASCII.
// `erase` is the terminal's Backspace byte.
void plainByte(std::uint8_t b, bool alt, std::uint8_t erase, std::vector<KeyStroke>& out) {
    KeyStroke k;
    switch (b) {
    case 0x0d:
    case 0x0a: k = {VK_RETURN, 13, 0}; break;
    case 0x7f:
    case 0x08:
        k = {VK_BACK, 8, b != erase && isEraseByte(erase) ? MOD_CONTROL_DOWN : std::uint8_t{0}};
        break;
    case 0x09: k = {VK_TAB, 9, 0}; break;
    case 0x1b: k = {VK_ESCAPE, 27, 0}; break;
    case 0x00: return pushControlAlone(out);   // Ctrl+Space (or Ctrl+2)
    case 0x1c: k = {VK_OEM_5, 28, MOD_CONTROL_DOWN}; break;   // Ctrl+\ types 28, as the editor expects
    case 0x1d: k = {VK_OEM_6, 29, MOD_CONTROL_DOWN}; break;
    case 0x1e: k = {'6', -1, MOD_CONTROL_DOWN | MOD_SHIFT_DOWN}; break;
    case 0x1f: k = {VK_OEM_MINUS, -1, MOD_CONTROL_DOWN | MOD_SHIFT_DOWN}; break;
    default:
        if (b >= 1 && b <= 26) {
            k = {'A' + b - 1, b, MOD_CONTROL_DOWN};
        } else if (b >= 0x20 && b < 0x7f) {
            k = strokeForCharacter(b);
        } else {
            return;
        }
    }
    if (alt) {
        k.modifiers |= MOD_MENU_DOWN;
        k.character = -1;
    }
    if (k.virtualKey == 0 && k.character < 0) return;
    out.push_back(k);
}

// The number of a VT220 "CSI n ~" key.
int tildeKey(int n) {
    switch (n) {
    case 1:
    case 7: return VK_HOME;
    case 2: return VK_INSERT;
    case 3: return VK_DELETE;
    case 4:
    case 8: return VK_END;
    case 5: return VK_PRIOR;
    case 6: return VK_NEXT;
    case 11: case 12: case 13: case 14: case 15: return VK_F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return VK_F1 + 5 + (n - 17);
    case 23: case 24: return VK_F11 + (n - 23);
    default: return 0;
    }
}

// The progressive keyboard protocol (asked for at start-up where the terminal offers
// it): "CSI code[:alternates] ; modifiers[:event] ; text u", every key a sequence,
// with its releases. It is asked for so that Ctrl alone can silence as in a window;
// a terminal without it sends the usual bytes, which the rest of the parser reads.
enum : int { eventPress = 1, eventRelease = 3 };
constexpr int leftShift = 57441, leftControl = 57442, leftAlt = 57443;
constexpr int rightShift = 57447, rightControl = 57448, rightAlt = 57449;
constexpr int keypadEnter = 57414;

using Fields = std::vector<std::vector<int>>;   // ';' between fields, ':' within one; -1 when empty

int fieldAt(const Fields& fields, std::size_t field, std::size_t part, int fallback) {
    if (field >= fields.size() || part >= fields[field].size() || fields[field][part] < 0) return fallback;
    return fields[field][part];
}

// A typed character: ASCII through its key, others as a character without a key;
// one the code page cannot hold is marked so that a field can refuse it.
void pushCharacter(char32_t cp, std::vector<KeyStroke>& out) {
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0xfffd) return;
    if (cp < 0x7f) {
        out.push_back(strokeForCharacter(static_cast<std::uint8_t>(cp)));
        return;
    }
    int code = formats::unicodeToCp1252(cp);
    out.push_back({0, code >= 0 ? code : formats::characterOutsideCodePage, 0});
}

void progressiveKey(const Fields& fields, std::uint8_t extra, std::vector<KeyStroke>& out) {
    const int code = fieldAt(fields, 0, 0, -1);
    // 1 + (shift 1, alt 2, ctrl 4, super 8, hyper 16, meta 32, and the locks); meta counts as Alt.
    const int bits = std::max(0, fieldAt(fields, 1, 0, 1) - 1);
    std::uint8_t mods = extra;
    if (bits & 1) mods |= MOD_SHIFT_DOWN;
    if (bits & (2 | 32)) mods |= MOD_MENU_DOWN;
    if (bits & 4) mods |= MOD_CONTROL_DOWN;
    const int event = fieldAt(fields, 1, 1, eventPress);
    int modifierKey = 0;
    switch (code) {
    case leftShift: case rightShift: modifierKey = VK_SHIFT; break;
    case leftControl: case rightControl: modifierKey = VK_CONTROL; break;
    case leftAlt: case rightAlt: modifierKey = VK_MENU; break;
    default: break;
    }
    if (modifierKey) {
        KeyStroke k{modifierKey, -1, mods};
        k.release = event == eventRelease;
        out.push_back(k);
        return;
    }
    if (event == eventRelease) return;   // no other release means anything on a terminal
    const bool ctrl = mods & MOD_CONTROL_DOWN, alt = mods & MOD_MENU_DOWN;
    if (fields.size() >= 3 && !ctrl && !alt) {
        for (int cp : fields[2])
            if (cp >= 0) pushCharacter(static_cast<char32_t>(cp), out);
        return;
    }
    switch (code) {
    case 13:
    case keypadEnter: push(out, VK_RETURN, characterUnder(13, mods), mods); return;
    case 9: push(out, VK_TAB, characterUnder(9, mods), mods); return;
    case 27: push(out, VK_ESCAPE, characterUnder(27, mods), mods); return;
    case 8:
    case 127: push(out, VK_BACK, characterUnder(8, mods), mods); return;
    default: break;
    }
    if (code == ' ' && ctrl && !alt) return pushControlAlone(out);   // the same key in every terminal
    if (code < 0x20 || code >= 0x7f) return;   // a key of its own (F13, media keys) or a layout's letter: not ours
    KeyStroke k = strokeForCharacter(static_cast<std::uint8_t>(code));
    k.modifiers |= mods;
    const bool letter = code >= 'a' && code <= 'z';
    if (alt) {
        k.character = -1;
    } else if (ctrl) {
        // The control codes a keyboard types: Ctrl+\ is the editor's telephone tones.
        k.character = letter ? code & 0x1f : code == '[' ? 27 : code == '\\' ? 28 : code == ']' ? 29 : -1;
    } else if (letter && (mods & MOD_SHIFT_DOWN)) {
        k.character = code - 32;   // Shift without the text the terminal sends with it
    }
    out.push_back(k);
}

// The key of a final letter shared by "CSI 1;m X" and "SS3 X".
int letterKey(char f) {
    switch (f) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    case 'H': return VK_HOME;
    case 'F': return VK_END;
    case 'P': case 'Q': case 'R': case 'S': return VK_F1 + (f - 'P');
    default: return 0;
    }
}
}  // namespace

bool isSystemKeyStroke(const KeyStroke& k) {
    bool alt = k.modifiers & MOD_MENU_DOWN, ctrl = k.modifiers & MOD_CONTROL_DOWN;
    return (alt && !ctrl) || (k.virtualKey == VK_F10 && !ctrl);
}

void TerminalKeyParser::feed(const char* bytes, std::size_t count, std::vector<KeyStroke>& out) {
    buffer_.append(bytes, count);
    std::size_t pos = 0;
    while (pos < buffer_.size()) {
        if (skipping_) {
            // The rest of an over-long sequence: parameters and intermediates up to the final byte.
            std::uint8_t b = byteAt(buffer_, pos);
            if (b >= 0x20 && b <= 0x3f) {
                ++pos;
                continue;
            }
            skipping_ = false;
            if (b >= 0x40 && b <= 0x7e) ++pos;
            continue;
        }
        std::size_t used = parseAt(pos, out);
        if (used == 0) break;
        pos += used;
    }
    buffer_.erase(0, pos);
}

void TerminalKeyParser::flush(std::vector<KeyStroke>& out) {
    skipping_ = false;
    pasting_ = pasteCut_ = false;   // a paste whose end never came is over once the terminal is quiet
    while (!buffer_.empty()) {
        if (buffer_[0] != ESC) break;   // half a UTF-8 character: dropped
        if (buffer_.size() == 1) {
            push(out, VK_ESCAPE, 27, 0);
        } else if (buffer_[1] == ESC) {
            push(out, VK_ESCAPE, 27, 0);   // Esc pressed twice: two keys
            buffer_.erase(0, 1);
            continue;
        } else if (buffer_.size() == 2 && buffer_[1] == '[') {
            plainByte('[', true, erase_, out);
        } else if (buffer_.size() == 2 && buffer_[1] == 'O') {
            plainByte('O', true, erase_, out);
        }
        break;   // else the start of a sequence that never ended: dropped
    }
    buffer_.clear();
}

// Returns the bytes used from buffer_[pos], 0 when more bytes are needed first.
std::size_t TerminalKeyParser::parseAt(std::size_t pos, std::vector<KeyStroke>& out) {
    const std::string& s = buffer_;
    std::uint8_t b = byteAt(s, pos);
    if (pasting_ && b == ESC) {
        // Only the paste's end mark is read as a sequence; any other Esc is pasted text.
        if (pos + 1 >= s.size()) return 0;
        if (s[pos + 1] != '[') {
            if (!pasteCut_) out.push_back(strokeForCharacter(' '));
            return 1;
        }
    } else if (pasting_) {
        // A paste fills one field and answers nothing after it: its first line is typed,
        // without the control characters that would act as keys (Tab opening the file
        // list, a line end answering), and the rest of it is dropped.
        if (pasteCut_) return 1;
        if (b == '\r' || b == '\n') {
            pasteCut_ = true;
            return 1;
        }
        if (b < 0x20 || b == 0x7f) {
            out.push_back(strokeForCharacter(' '));
            return 1;
        }
    }
    if (b >= 0x80) return parseUtf8(pos, false, out);
    if (b != ESC) {
        plainByte(b, false, erase_, out);
        return 1;
    }
    if (pos + 1 >= s.size()) return 0;
    std::uint8_t c = byteAt(s, pos + 1);
    if (c == '[') return parseCsi(pos, 2, 0, out);
    if (c == 'O') return parseSs3(pos, 2, 0, out);
    if (c == ESC) {
        // ESC ESC [ and ESC ESC O: Alt with a sequence (terminals that prefix rather
        // than use the modifier parameter); else the first Esc stands alone.
        if (pos + 2 >= s.size()) return 0;
        std::uint8_t d = byteAt(s, pos + 2);
        if (d == '[') return parseCsi(pos, 3, MOD_MENU_DOWN, out);
        if (d == 'O') return parseSs3(pos, 3, MOD_MENU_DOWN, out);
        push(out, VK_ESCAPE, 27, 0);
        return 1;
    }
    if (c >= 0x80) {
        std::size_t n = parseUtf8(pos + 1, true, out);
        return n == 0 ? 0 : n + 1;
    }
    plainByte(c, true, erase_, out);
    return 2;
}

// Control sequence after "ESC [" (prefix bytes from pos): parameters, intermediates,
// a final byte. Returns the bytes used from pos, 0 when more are needed.
std::size_t TerminalKeyParser::parseCsi(std::size_t pos, std::size_t prefix, std::uint8_t extra,
                                        std::vector<KeyStroke>& out) {
    const std::string& s = buffer_;
    const std::size_t start = pos + prefix;
    std::size_t i = start;
    if (i >= s.size()) return 0;
    if (s[i] == '[') {
        // Linux console: ESC [ [ A..E for F1..F5.
        if (i + 1 >= s.size()) return 0;
        char f = s[i + 1];
        if (f >= 'A' && f <= 'E') {
            push(out, VK_F1 + (f - 'A'), -1, extra);
            return i + 2 - pos;
        }
        return i + 1 - pos;   // not a key; what follows is read anew
    }
    while (i < s.size() && byteAt(s, i) >= 0x30 && byteAt(s, i) <= 0x3f) {
        if (i - start >= maxParameterBytes) {
            skipping_ = true;
            return i + 1 - pos;
        }
        ++i;
    }
    std::size_t parametersEnd = i;
    while (i < s.size() && byteAt(s, i) >= 0x20 && byteAt(s, i) <= 0x2f) {
        if (i - start >= maxParameterBytes) {
            skipping_ = true;
            return i + 1 - pos;
        }
        ++i;
    }
    if (i >= s.size()) return 0;
    std::uint8_t f = byteAt(s, i);
    if (f < 0x40 || f > 0x7e) {
        // Broken off by a control byte or a new escape: drop what came, keep that byte.
        return i - pos;
    }
    std::size_t used = i + 1 - pos;
    if (parametersEnd != i) return used;   // intermediates: no key uses them
    std::string parameters = s.substr(start, parametersEnd - start);
    if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) return used;   // private: reports, not keys

    // Fields separated by ';', each of numbers separated by ':'.
    Fields fields;
    if (!parameters.empty()) fields.emplace_back(1, -1);
    for (char ch : parameters) {
        int& value = fields.back().back();
        if (ch == ';') {
            fields.emplace_back(1, -1);
        } else if (ch == ':') {
            fields.back().push_back(-1);
        } else if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            if (value > maxParameter) return used;
        } else {
            return used;   // '<', '=', '>', '?' inside: not a key
        }
    }
    if (f == 'u') {
        progressiveKey(fields, extra, out);
        return used;
    }
    if (fields.size() > 2) return used;
    // A release of these keys (reported once the progressive protocol is on) is no key.
    if (fieldAt(fields, 1, 1, eventPress) == eventRelease) return used;
    int first = fieldAt(fields, 0, 0, -1);
    std::uint8_t mods = extra | (fields.size() == 2 ? modifiersOf(fieldAt(fields, 1, 0, 1)) : 0);

    if (f == '~') {
        if (first == pasteStart || first == pasteEnd) {
            pasting_ = first == pasteStart;
            pasteCut_ = false;
            return used;
        }
        int vk = tildeKey(first);
        if (vk) push(out, vk, -1, mods);
        return used;
    }
    if (first > 1) return used;   // "CSI 2 A" moves a cursor; it is not a key
    if (f == 'Z') {
        mods |= MOD_SHIFT_DOWN;
        push(out, VK_TAB, characterUnder(9, mods), mods);
        return used;
    }
    if (int vk = letterKey(static_cast<char>(f))) push(out, vk, -1, mods);
    return used;
}

// Single shift three after "ESC O" (prefix bytes from pos): optional modifier digits
// and a final byte. Returns the bytes used from pos, 0 when more are needed.
std::size_t TerminalKeyParser::parseSs3(std::size_t pos, std::size_t prefix, std::uint8_t extra,
                                        std::vector<KeyStroke>& out) {
    const std::string& s = buffer_;
    const std::size_t start = pos + prefix;
    std::size_t i = start;
    int modifier = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (i - start >= maxSs3Digits) return i - pos;
        modifier = modifier * 10 + (s[i] - '0');
        ++i;
    }
    if (i >= s.size()) return 0;
    std::uint8_t f = byteAt(s, i);
    if (f < 0x40 || f > 0x7e) return i - pos;   // broken off: keep that byte
    std::uint8_t mods = extra | modifiersOf(modifier);
    if (int vk = letterKey(static_cast<char>(f))) {
        push(out, vk, -1, mods);
    } else if (f == 'M') {
        push(out, VK_RETURN, characterUnder(13, mods), mods);   // keypad Enter
    } else if (f == 'X' || (f >= 'j' && f <= 'y')) {
        // Keypad in application mode: = * + , - . / 0..9.
        static constexpr char keypad[] = "*+,-./0123456789";
        char ch = f == 'X' ? '=' : keypad[f - 'j'];
        KeyStroke k = strokeForCharacter(static_cast<std::uint8_t>(ch));
        k.modifiers |= mods;
        if (mods & (MOD_MENU_DOWN | MOD_CONTROL_DOWN)) k.character = -1;
        out.push_back(k);
    }
    return i + 1 - pos;
}

// One UTF-8 character: its code page 1252 code as a character without a key; Alt
// with it, a character without a code, or malformed bytes give nothing.
std::size_t TerminalKeyParser::parseUtf8(std::size_t pos, bool alt, std::vector<KeyStroke>& out) {
    const std::string& s = buffer_;
    std::uint8_t b = byteAt(s, pos);
    std::size_t length = b >= 0xc2 && b < 0xe0 ? 2 : b >= 0xe0 && b < 0xf0 ? 3 : b >= 0xf0 && b < 0xf5 ? 4 : 0;
    if (length == 0) return 1;
    for (std::size_t j = 1; j < length; ++j) {
        if (pos + j >= s.size()) return 0;
        if ((byteAt(s, pos + j) & 0xc0) != 0x80) return j;   // cut short: the next byte is read anew
    }
    std::string one = s.substr(pos, length);
    std::size_t at = 0;
    char32_t cp = formats::decodeUtf8(one, at);
    int code = cp >= 0xa0 && cp != 0xfffd ? formats::unicodeToCp1252(cp) : -1;
    if (code < 0 && cp >= 0xa0 && cp != 0xfffd) code = formats::characterOutsideCodePage;
    if (code >= 0 && !alt) push(out, 0, code, 0);
    return length;
}

}  // namespace platform
