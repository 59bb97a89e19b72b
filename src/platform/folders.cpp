// Folders: the current directory, the program's own path and the "Windows
// directory", which on this host is a search so that a fresh install speaks with
// nothing edited and a user's own copy of KALIMO.INI wins. The folders after the one
// found stay in the list: a key that the user's copy lacks is read from them.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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
}  // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string currentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) return "/";
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool setCurrentDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string modulePath() {
    std::string buffer(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n > 0) {
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }
    return detail::programPathRef();
}

std::string startingDirectory() { return currentDirectory(); }

std::string installDataDirectory() { return envOr("KALIMO_DATADIR", installPrefix() + "/share/kalimo"); }
std::string installConfigDirectory() { return installPrefix() + "/etc/kalimo"; }

std::vector<std::string> settingsDirectories() {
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
    candidates.push_back(installConfigDirectory());
    for (auto found = candidates.begin(); found != candidates.end(); ++found)
        if (fileExists(*found + "/KALIMO.INI")) return {found, candidates.end()};
    return {userDir};
}

std::string windowsDirectory() { return settingsDirectories().front(); }

}  // namespace platform
