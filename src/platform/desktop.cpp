// Desktop folder lookup, safe link names, atomic file replacement and freedesktop
// launchers.
#include "platform/desktop.h"

#include "platform/directory.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/shell_execute.h"

namespace platform {

namespace {

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string homeDirectory() {
    std::string home = envText("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty()) home = "/";
    return withoutTrailingSlashes(home);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The value of an XDG_DESKTOP_DIR line of user-dirs.dirs, a shell assignment:
// XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path; backslash escapes a character
// inside the quotes. Anything else (a relative path, no '=') gives "".
std::string desktopFromUserDirsLine(const std::string& line, const std::string& home) {
    std::size_t i = line.find_first_not_of(" \t");
    static const std::string key = "XDG_DESKTOP_DIR";
    if (i == std::string::npos || line.compare(i, key.size(), key) != 0) return {};
    i = line.find_first_not_of(" \t", i + key.size());
    if (i == std::string::npos || line[i] != '=') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos) return {};
    std::string value;
    if (line[i] == '"') {
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) return {};
    } else {
        std::size_t end = line.find_first_of(" \t#", i);
        value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    for (const std::string& prefix : {std::string("$HOME"), std::string("${HOME}")}) {
        if (value.compare(0, prefix.size(), prefix) == 0 &&
            (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            std::string rest = value.substr(prefix.size());
            return withoutTrailingSlashes(home == "/" && !rest.empty() ? rest : home + rest);
        }
    }
    if (!value.empty() && value[0] == '/') return withoutTrailingSlashes(value);
    return {};
}

std::string parentDirectory(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary files are named temporaryPrefix + "PID-COUNTER-NANOSECONDS" + temporarySuffix.
// The name starts with a dot so that a desktop watching the folder does not show it
// for the moment it exists.
const std::string temporaryPrefix = ".kalimo-";
const std::string temporarySuffix = ".tmp";

// A fresh file beside the target; O_EXCL so that it never takes over an existing one.
int createTemporary(const std::string& dir, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        tempPath = joinPath(dir, temporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                                     "-" + std::to_string(now.tv_nsec % 100000) + temporarySuffix);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The process that made a temporary file of ours, from its name; 0 when the name is
// not exactly of createTemporary's form.
pid_t temporaryOwner(const std::string& name) {
    const std::size_t fixed = temporaryPrefix.size() + temporarySuffix.size();
    if (name.size() <= fixed || name.compare(0, temporaryPrefix.size(), temporaryPrefix) != 0 ||
        name.compare(name.size() - temporarySuffix.size(), temporarySuffix.size(), temporarySuffix) != 0)
        return 0;
    const std::string middle = name.substr(temporaryPrefix.size(), name.size() - fixed);
    std::size_t runs = 0, runStart = 0;
    for (std::size_t i = 0; i <= middle.size(); ++i) {
        if (i < middle.size() && middle[i] >= '0' && middle[i] <= '9') continue;
        if (i == runStart || (i < middle.size() && middle[i] != '-')) return 0;
        ++runs;
        runStart = i + 1;
    }
    const std::size_t pidEnd = middle.find('-');
    if (runs != 3 || pidEnd > 9) return 0;   // longer than any pid: not one of ours
    return static_cast<pid_t>(std::stol(middle.substr(0, pidEnd)));
}

// Alive, or not ours to know about (another user's): either way its file stays.
bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A write killed between creating its temporary file and the rename leaves that file
// behind, hidden; nothing else would ever remove it.
void removeStaleTemporaries(const std::string& dir) {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        const pid_t owner = temporaryOwner(name);
        if (owner <= 0 || processExists(owner)) continue;
        const std::string path = joinPath(dir, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(folder);
}

// Desktops that ask for a launcher to be trusted before they start it keep that mark
// in gio metadata. Where there is no gio or no metadata store, it simply fails.
void markTrusted(const std::string& filePath) {
    const std::string path = filePath.empty() || filePath[0] == '/' ? filePath : "./" + filePath;
    int exitCode = 0;
    startProgram({"gio", "set", "-t", "string", path, "metadata::trusted", "true"}, "", &exitCode);
}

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

std::string desktopDirectory() {
    // A relative folder would depend on the current directory, which the dialogue moves.
    std::string forced = envText("XDG_DESKTOP_DIR");
    if (!forced.empty() && forced[0] == '/') return withoutTrailingSlashes(forced);

    const std::string home = homeDirectory();
    std::string config = envText("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = joinPath(home, ".config");
    std::ifstream dirs(joinPath(withoutTrailingSlashes(config), "user-dirs.dirs"));
    std::string found, line;
    while (std::getline(dirs, line)) {   // the last assignment wins, as when the shell reads it
        std::string value = desktopFromUserDirsLine(line, home);
        if (!value.empty()) found = value;
    }
    if (!found.empty()) return found;
    return joinPath(home, "Desktop");
}

bool makeDesktopDirectory() {
    const std::string folder = desktopDirectory();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) ::mkdir(folder.c_str(), 0755);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ShortcutKind nativeShortcutKind() {
#ifdef _WIN32
    return ShortcutKind::shellLink;
#else
    return ShortcutKind::launcher;
#endif
}

std::string shortcutExtension(ShortcutKind kind) { return kind == ShortcutKind::launcher ? ".desktop" : ".lnk"; }

LinkNameProblem linkNameProblem(const std::string& nameCp1252, const std::string& extension) {
    if (nameCp1252.empty()) return LinkNameProblem::empty;
    if (nameCp1252 == "." || nameCp1252 == "..") return LinkNameProblem::reserved;
    if (nameCp1252.find_first_of("/\\") != std::string::npos) return LinkNameProblem::separator;
    if (hasControl(nameCp1252)) return LinkNameProblem::control;   // NUL included
    if (cp1252ToUtf8(nameCp1252).size() + extension.size() > NAME_MAX) return LinkNameProblem::tooLong;
    return LinkNameProblem::none;
}

std::string desktopLinkPath(const std::string& nameCp1252, const std::string& extension) {
    return joinPath(desktopDirectory(), cp1252ToUtf8(nameCp1252) + extension);
}

bool replaceFile(const std::string& filePath, const std::vector<std::uint8_t>& bytes, bool executable) {
    const std::string dir = parentDirectory(filePath);
    removeStaleTemporaries(dir);
    std::string tempPath;
    int fd = createTemporary(dir, tempPath);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (ok && executable) {
        struct stat st {};
        ok = ::fstat(fd, &st) == 0;
        const mode_t mode = st.st_mode & 07777;
        if (ok) ok = ::fchmod(fd, mode | S_IXUSR | ((mode & (S_IRGRP | S_IROTH)) >> 2)) == 0;
    }
    // Synced before the rename, so a crash cannot leave the new name on empty blocks.
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tempPath.c_str(), filePath.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // Make the rename itself durable; the file is already complete either way.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool saveShellLink(const ShellLink& link, const std::string& filePath) {
    std::vector<std::uint8_t> bytes = encodeShellLink(link);
    return !bytes.empty() && replaceFile(filePath, bytes);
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
    markTrusted(filePath);
    return true;
}

}  // namespace platform
