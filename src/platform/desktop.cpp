// Safe link names, reading links back and freedesktop launchers: the desktop duties
// that are the same on every host (desktop_posix.cpp and win32/desktop.cpp hold the rest).
#include <fstream>

#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/desktop_host.h"
#include "platform/directory.h"

namespace platform {

namespace {

// The longest file name the file systems take (255 bytes here, 255 UTF-16 units on
// Windows), counted in bytes of UTF-8, which is never fewer.
constexpr std::size_t fileNameLimit = 255;

bool hasControl(const std::string& cp1252) {
    for (unsigned char c : cp1252) {
        char32_t u = cp1252ToUnicode(c);
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return true;
    }
    return false;
}

// A string value of a desktop entry: backslash doubled, blanks at either end kept
// as \s (a reader would trim them).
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

// One Exec argument, always quoted: inside the quotes ", `, $ and \ take a
// backslash; '%' is doubled so it is never a field code. The string-value escaping
// (entryString) then applies on top, as desktop readers undo it first.
std::string execArgument(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string shortcutExtension(ShortcutKind kind) { return kind == ShortcutKind::launcher ? ".desktop" : ".lnk"; }

LinkNameProblem linkNameProblem(const std::string& nameCp1252, const std::string& extension) {
    if (nameCp1252.empty()) return LinkNameProblem::empty;
    if (nameCp1252 == "." || nameCp1252 == "..") return LinkNameProblem::reserved;
    if (nameCp1252.find_first_of("/\\") != std::string::npos) return LinkNameProblem::separator;
    if (hasControl(nameCp1252)) return LinkNameProblem::control;   // NUL included
    if (cp1252ToUtf8(nameCp1252).size() + extension.size() > fileNameLimit) return LinkNameProblem::tooLong;
    return LinkNameProblem::none;
}

std::string desktopLinkPath(const std::string& nameCp1252, const std::string& extension) {
    return detail::joinPath(desktopDirectory(), cp1252ToUtf8(nameCp1252) + extension);
}

bool loadShellLink(const std::string& filePath, ShellLink& out, std::string* error) {
    // Links are a few hundred bytes; a huge file is not one, and is not read whole.
    constexpr std::streamoff largest = 1 << 20;
    std::ifstream in(filePath, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open the file";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > largest) {
        if (error) *error = "not a link file (size)";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        if (error) *error = "cannot read the file";
        return false;
    }
    return decodeShellLink(bytes, out, error);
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

std::string desktopLauncherText(const std::string& nameCp1252, const ShellLink& link) {
    if (nameCp1252.empty() || link.path.empty()) return {};
    if (hasControl(nameCp1252) || hasControl(link.path) || hasControl(link.workingDirectory)) return {};
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + entryString(cp1252ToUtf8(nameCp1252)) + "\n";
    text += "Exec=" + entryString(execArgument(hostPath(link.path))) + "\n";
    if (link.hasWorkingDirectory && !link.workingDirectory.empty())
        text += "Path=" + entryString(hostPath(link.workingDirectory)) + "\n";
    if (std::string keys = hotKeyText(link.hotKey); !keys.empty()) text += "X-KDE-Shortcuts=" + keys + "\n";
    return text;
}

bool saveDesktopLauncher(const std::string& nameCp1252, const ShellLink& link, const std::string& filePath) {
    const std::string text = desktopLauncherText(nameCp1252, link);
    if (text.empty() || !replaceFile(filePath, std::vector<std::uint8_t>(text.begin(), text.end()), true))
        return false;
    detail::markLauncherTrusted(filePath);
    return true;
}

}  // namespace platform
