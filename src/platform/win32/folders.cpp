// Folders on Windows: the Windows directory is the system's own (GetWindowsDirectory),
// where a user's KALIMO.INI is read first, key by key, before the copy beside the
// programs that the installation brings. The program's folder is the installation:
// the data sits beside the programs.
//
// As on every host, the paths given and taken here are core paths (code page 1252);
// the system's own names (UTF-8 from the wide calls) go through corePath on the way in
// and hostPath on the way out.

#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/window_record.h"
#include "platform/win32/wide_text.h"

// After our headers: the system headers define macros of the same names and values
// as the constants those declare.
#include <windows.h>

namespace platform {

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

std::string programFolder() {
    std::string exe = modulePath();
    auto slash = exe.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    // At a drive's root the folder is "X:\", not "X:" (the drive's current folder).
    return exe.substr(0, slash == 2 && exe[1] == ':' ? 3 : slash);
}
}  // namespace

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesW(win32::wideFromUtf8(hostPath(path)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string currentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (n == 0 || n >= buffer.size()) return "C:\\";
    buffer.resize(n);
    return corePath(withoutTrailingSeparator(win32::utf8FromWide(buffer)));
}

bool setCurrentDirectory(const std::string& path) {
    return SetCurrentDirectoryW(win32::wideFromUtf8(hostPath(path)).c_str()) != 0;
}

std::string modulePath() {
    std::wstring buffer(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return detail::programPathRef();
    buffer.resize(n);
    return win32::utf8FromWide(buffer);
}

std::string programDirectory() { return corePath(programFolder()); }
std::string startingDirectory() { return corePath(programFolder()); }

std::string installDataDirectory() { return corePath(envOr("KALIMO_DATADIR", programFolder())); }
std::string installConfigDirectory() { return corePath(programFolder()); }
std::string installLibraryDirectory() { return programFolder(); }   // a host path, as on POSIX
std::string installLocaleDirectory() { return programFolder() + "\\locale"; }

std::vector<std::string> settingsDirectories() {
    if (const char* forced = std::getenv("KALIMO_WINDIR"); forced && *forced) return {corePath(forced)};
    std::vector<std::string> dirs;
    wchar_t windows[MAX_PATH + 1] = L"";
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH) dirs.push_back(corePath(withoutTrailingSeparator(win32::utf8FromWide(windows))));
    std::string own = installConfigDirectory();
    if (dirs.empty() || _stricmp(dirs.front().c_str(), own.c_str()) != 0) dirs.push_back(own);
    return dirs;
}

std::string windowsDirectory() { return settingsDirectories().front(); }

}  // namespace platform
