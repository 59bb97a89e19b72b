// The desktop on a POSIX host: the XDG desktop folder, atomic file replacement with
// rename, and our own shell-link writer.
#include "platform/desktop.h"
#include "platform/desktop_host.h"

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

#include "formats/codepage.h"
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
        tempPath = detail::joinPath(dir, temporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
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
        const std::string path = detail::joinPath(dir, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(folder);
}

}  // namespace

std::string detail::joinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// Desktops that ask for a launcher to be trusted before they start it keep that mark
// in gio metadata. Where there is no gio or no metadata store, it simply fails.
void detail::markLauncherTrusted(const std::string& filePath) {
    const std::string path = filePath.empty() || filePath[0] == '/' ? filePath : "./" + filePath;
    int exitCode = 0;
    startProgram({"gio", "set", "-t", "string", path, "metadata::trusted", "true"}, "", &exitCode);
}

std::string desktopDirectory() {
    // A relative folder would depend on the current directory, which the dialogue moves.
    std::string forced = envText("XDG_DESKTOP_DIR");
    if (!forced.empty() && forced[0] == '/') return withoutTrailingSlashes(forced);

    const std::string home = homeDirectory();
    std::string config = envText("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = detail::joinPath(home, ".config");
    std::ifstream dirs(detail::joinPath(withoutTrailingSlashes(config), "user-dirs.dirs"));
    std::string found, line;
    while (std::getline(dirs, line)) {   // the last assignment wins, as when the shell reads it
        std::string value = desktopFromUserDirsLine(line, home);
        if (!value.empty()) found = value;
    }
    if (!found.empty()) return found;
    return detail::joinPath(home, "Desktop");
}

bool makeDesktopDirectory() {
    const std::string folder = desktopDirectory();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) ::mkdir(folder.c_str(), 0755);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ShortcutKind nativeShortcutKind() { return ShortcutKind::launcher; }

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

bool saveShellLink(const formats::ShellLink& link, const std::string& filePath) {
    std::vector<std::uint8_t> bytes = formats::encodeShellLink(link);
    return !bytes.empty() && replaceFile(filePath, bytes);
}


}  // namespace platform
