// Safe link names, reading links back and writing freedesktop launchers: the desktop
// duties that are the same on every host (desktop_posix.cpp and win32/desktop.cpp hold
// the rest; the launcher's text is formats/desktop_entry's).
#include <fstream>

#include "formats/codepage.h"
#include "formats/desktop_entry.h"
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
        char32_t u = formats::cp1252ToUnicode(c);
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return true;
    }
    return false;
}

}  // namespace

std::string shortcutExtension(ShortcutKind kind) { return kind == ShortcutKind::launcher ? ".desktop" : ".lnk"; }

LinkNameProblem linkNameProblem(const std::string& nameCp1252, const std::string& extension) {
    if (nameCp1252.empty()) return LinkNameProblem::empty;
    if (nameCp1252 == "." || nameCp1252 == "..") return LinkNameProblem::reserved;
    if (nameCp1252.find_first_of("/\\") != std::string::npos) return LinkNameProblem::separator;
    if (hasControl(nameCp1252)) return LinkNameProblem::control;   // NUL included
    if (formats::cp1252ToUtf8(nameCp1252).size() + extension.size() > fileNameLimit) return LinkNameProblem::tooLong;
    return LinkNameProblem::none;
}

std::string desktopLinkPath(const std::string& nameCp1252, const std::string& extension) {
    return detail::joinPath(desktopDirectory(), formats::cp1252ToUtf8(nameCp1252) + extension);
}

bool loadShellLink(const std::string& filePath, formats::ShellLink& out, std::string* error) {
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
    return formats::decodeShellLink(bytes, out, error);
}

std::string desktopLauncherText(const std::string& nameCp1252, const formats::ShellLink& link) {
    const std::string program = link.hostPath.empty() ? hostPath(link.path) : link.hostPath;
    const std::string folder =
        link.hasWorkingDirectory && !link.workingDirectory.empty() ? hostPath(link.workingDirectory) : "";
    return formats::desktopEntryText(formats::cp1252ToUtf8(nameCp1252), program, folder, link.hotKey);
}

bool hostPathHasControl(const std::string& corePath) { return formats::hasControlCharacter(hostPath(corePath)); }

bool saveDesktopLauncher(const std::string& nameCp1252, const formats::ShellLink& link, const std::string& filePath) {
    const std::string text = desktopLauncherText(nameCp1252, link);
    if (text.empty() || !replaceFile(filePath, std::vector<std::uint8_t>(text.begin(), text.end()), true))
        return false;
    detail::markLauncherTrusted(filePath);
    return true;
}

}  // namespace platform
