// Folders: the current directory, the program's own path and the "Windows
// directory", which on this host is a search so that a fresh install speaks with
// nothing edited and a user's own copy of KALIMO.INI wins. The folders after the one
// found stay in the list: a key that the user's copy lacks is read from them.
//
// The core keeps paths in code page 1252, so every path given or taken here is a core
// path; the host's own names (the environment, the working directory) go through
// corePath on the way in and hostPath on the way out, never another conversion.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/window_record.h"

namespace platform {

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string homeDirectory() { return envOr("HOME", "/"); }

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string installPrefix() { return parentOf(parentOf(modulePath())); }

bool isHostFile(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the settings may be, as the host names them: see settingsDirectories.
std::vector<std::string> hostSettingsDirectories() {
    if (const char* forced = std::getenv("KALIMO_WINDIR"); forced && *forced) return {forced};
    std::string userDir = envOr("XDG_CONFIG_HOME", homeDirectory() + "/.config") + "/kalimo";
    std::vector<std::string> candidates{userDir};
    std::string dirs = envOr("XDG_CONFIG_DIRS", "/etc/xdg");
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t colon = dirs.find(':', start);
        std::string entry = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!entry.empty()) candidates.push_back(entry + "/kalimo");
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    candidates.push_back(installPrefix() + "/etc/kalimo");
    for (auto found = candidates.begin(); found != candidates.end(); ++found)
        if (isHostFile(*found + "/KALIMO.INI")) return {found, candidates.end()};
    return {userDir};
}
}  // namespace

bool fileExists(const std::string& path) { return isHostFile(hostPath(path)); }

std::string currentDirectory() {
    // Of any length the host has: the library finds a folder deeper than PATH_MAX too.
    char* path = ::getcwd(nullptr, 0);
    if (!path) return "/";
    std::string found(path);
    std::free(path);
    return corePath(found);
}

bool setCurrentDirectory(const std::string& path) { return ::chdir(hostPath(path).c_str()) == 0; }

std::string startingDirectory() { return currentDirectory(); }

std::string modulePath() {
    for (std::size_t size = PATH_MAX; size <= (std::size_t{1} << 20); size *= 2) {
        std::string buffer(size, '\0');
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) break;
        if (static_cast<std::size_t>(n) < size) {   // not cut: the whole name fitted
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
    }
    return detail::programPathRef();
}

std::string programDirectory() { return corePath(parentOf(modulePath())); }
std::string installDataDirectory() { return corePath(envOr("KALIMO_DATADIR", installPrefix() + "/share/kalimo")); }
std::string installConfigDirectory() { return corePath(installPrefix() + "/etc/kalimo"); }
std::string installLibraryDirectory() { return installPrefix() + "/lib/kalimo"; }
std::string installLocaleDirectory() { return installPrefix() + "/share/locale"; }
std::vector<std::string> settingsDirectories() {
    std::vector<std::string> dirs;
    for (const std::string& dir : hostSettingsDirectories()) dirs.push_back(corePath(dir));
    return dirs;
}

std::string windowsDirectory() { return settingsDirectories().front(); }

}  // namespace platform
