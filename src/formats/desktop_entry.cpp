#include "formats/desktop_entry.h"

#include "formats/base64.h"
#include "formats/shell_link.h"

namespace formats {

namespace {

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t utf8Sequence(const std::string& text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && at(i + 1) < 0xA0) return 0;    // overlong
    if (c == 0xED && at(i + 1) >= 0xA0) return 0;   // a surrogate
    if (c == 0xF0 && at(i + 1) < 0x90) return 0;    // overlong
    if (c == 0xF4 && at(i + 1) >= 0x90) return 0;   // beyond U+10FFFF
    return n;
}

bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8Sequence(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A string value of a desktop entry: backslash doubled, blanks at either end kept
// as \s (a reader would trim them). Control characters never get here.
std::string entryString(const std::string& utf8) {
    std::string out;
    const std::size_t first = utf8.find_first_not_of(' ');
    const std::size_t last = utf8.find_last_not_of(' ');
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == ' ' && (first == std::string::npos || i < first || i > last)) {
            out += "\\s";
        } else {
            out += c;
        }
    }
    return out;
}

// A path as one argument for a command that would take a leading '-' for an option.
std::string notAnOption(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// The Exec value that starts the program, in the folder when one is given.
// A program path that is UTF-8 and holds none of '%', '"', '`', '$', '\' is that
// path in quotes: desktops read that one form alike. Any other (the readers differ on
// '%' and on escapes inside quotes), or a folder that is not UTF-8 (a Path value must
// be) or needs a string escape (a '\', blanks at either end), goes through the
// standard shell with a fixed script and the paths in base64, whose letters no reader
// or shell gives a meaning to: it decodes them into the arguments of
// `env -C FOLDER nice -n0 PROGRAM` (nice, so that a '=' in the program is not taken by
// env for a variable). `folderInExec` tells whether the folder went there.
std::string execValue(const std::string& program, const std::string& folder, bool& folderInExec) {
    // A Path value that needs a string escape is not read alike either.
    folderInExec = !folder.empty() && (!isUtf8(folder) || folder.find('\\') != std::string::npos ||
                                       folder.front() == ' ' || folder.back() == ' ');
    if (isUtf8(program) && program.find_first_of("%\"`$\\") == std::string::npos && !folderInExec)
        return "\"" + program + "\"";
    using namespace std::string_literals;
    std::string arguments;
    if (folderInExec) arguments += "-C\0"s + notAnOption(folder) + '\0';
    arguments += "nice\0-n0\0"s + notAnOption(program);
    return "sh -c \"echo " + base64(arguments) + "|base64 -d|xargs -0 env\"";
}

}  // namespace

// A control character in host bytes: C0, DEL, or C1 written in UTF-8 (U+0080..U+009F).
// Bytes that are not UTF-8 are no characters at all, and are written escaped.
bool hasControlCharacter(const std::string& host) {
    for (std::size_t i = 0; i < host.size();) {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        const std::size_t n = utf8Sequence(host, i);
        if (c < 0x20 || c == 0x7F) return true;
        if (n == 2 && c == 0xC2 && static_cast<unsigned char>(host[i + 1]) < 0xA0) return true;
        i += n == 0 ? 1 : n;
    }
    return false;
}

std::string hotKeyText(std::uint16_t hotKey) {
    const int vk = hotKey & 0xFF;
    const int mods = hotKey >> 8;
    std::string key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        key = std::string(1, static_cast<char>(vk));
    else if (vk >= 0x70 && vk <= 0x87)   // F1..F24
        key = "F" + std::to_string(vk - 0x70 + 1);
    if (key.empty()) return {};
    std::string text;
    if (mods & hotKeyControl) text += "Ctrl+";
    if (mods & hotKeyAlt) text += "Alt+";
    if (mods & hotKeyShift) text += "Shift+";
    return text + key;
}

std::string desktopEntryText(const std::string& name, const std::string& program, const std::string& folder,
                             std::uint16_t hotKey) {
    // The exact bytes each key will hold are what is checked.
    if (name.empty() || program.empty()) return {};
    if (hasControlCharacter(name) || hasControlCharacter(program) || hasControlCharacter(folder)) return {};
    bool folderInExec = false;
    const std::string exec = execValue(program, folder, folderInExec);
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + entryString(name) + "\n";
    text += "Exec=" + entryString(exec) + "\n";
    if (!folder.empty() && !folderInExec) text += "Path=" + entryString(folder) + "\n";
    if (std::string keys = hotKeyText(hotKey); !keys.empty()) text += "X-KDE-Shortcuts=" + keys + "\n";
    return text;
}

}  // namespace formats
