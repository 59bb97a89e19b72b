// The directory code's host side on POSIX: readdir and stat, with '/' as the only root.
#include "platform/directory_host.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform::detail {

bool readHostDirectory(const std::string& hostDirectory, std::vector<FindRecord>& out) {
    out.clear();
    // opendir fails on an empty path, and the back() below needs at least one character.
    std::string where = hostDirectory.empty() ? "." : hostDirectory;
    DIR* dir = ::opendir(where.c_str());
    if (!dir) return false;
    while (dirent* e = ::readdir(dir)) {
        std::string host = e->d_name;
        if (host == "." || host == "..") continue;
        FindRecord r;
        r.hostName = host;
        struct stat st {};
        std::string full = where.back() == '/' ? where + host : where + "/" + host;
        // stat follows a symbolic link, so a link to a folder is listed as a folder. A dangling
        // link falls back to lstat and its own time; if both fail, the entry is still listed, with
        // time and size 0.
        bool known = ::stat(full.c_str(), &st) == 0 || ::lstat(full.c_str(), &st) == 0;
        if (known) {
            r.time = static_cast<std::int64_t>(st.st_mtime);
            if (S_ISDIR(st.st_mode)) {
                r.attributes |= attributeDirectory;
            } else if (S_ISREG(st.st_mode)) {
                r.size = static_cast<std::uint64_t>(st.st_size);
            } else if (!S_ISLNK(st.st_mode)) {
                // Only a dangling link still shows as a link here; it gets no system mark.
                r.attributes |= attributeSystem;
            }
            // Tests the mode bits alone, not this process's rights: 0444 is read-only, 0644 is
            // not.
            if ((st.st_mode & 0222) == 0) r.attributes |= attributeReadOnly;
        }
        if (host[0] == '.') r.attributes |= attributeHidden;
        out.push_back(std::move(r));
    }
    ::closedir(dir);
    return true;
}

// lstat lets a dangling link count as existing, so platform::hostPath keeps its name without
// listing the folder.
bool hostEntryExists(const std::string& hostPath) {
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0;
}

bool hostIsDirectory(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "//a" also gives 1; splitPath drops the empty name after it.
std::size_t hostRootLength(const std::string& hostPath) { return !hostPath.empty() && hostPath[0] == '/' ? 1 : 0; }

}  // namespace platform::detail
