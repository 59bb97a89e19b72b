// The directory code's host side on Windows: the wide-character search calls, so every
// name comes as the file system holds it (UTF-8 here) whatever the system's code page,
// and the roots Windows paths have (drives, shares).
#include "platform/directory_host.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::detail {

namespace {
bool isSlash(char c) { return c == '\\' || c == '/'; }

// FILETIME counts 100 ns from 1601; the records count seconds from 1970.
std::int64_t unixSeconds(const FILETIME& t) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600LL;
}
}  // namespace

bool readHostDirectory(const std::string& hostDirectory, std::vector<FindRecord>& out) {
    out.clear();
    // "C:" alone is the drive's current folder, searched as "C:*".
    std::string pattern = hostDirectory;
    if (!pattern.empty() && !isSlash(pattern.back()) && pattern.back() != ':') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(win32::wideFromUtf8(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && hostIsDirectory(hostDirectory);
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        FindRecord r;
        r.hostName = win32::utf8FromWide(name);
        r.time = unixSeconds(found.ftLastWriteTime);
        const DWORD a = found.dwFileAttributes;
        if (a & FILE_ATTRIBUTE_DIRECTORY)
            r.attributes |= attributeDirectory;
        else
            r.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        if (a & FILE_ATTRIBUTE_READONLY) r.attributes |= attributeReadOnly;
        if (a & FILE_ATTRIBUTE_HIDDEN) r.attributes |= attributeHidden;
        if (a & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) r.attributes |= attributeSystem;
        out.push_back(std::move(r));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

bool hostEntryExists(const std::string& hostPath) {
    return GetFileAttributesW(win32::wideFromUtf8(hostPath.empty() ? "." : hostPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool hostIsDirectory(const std::string& hostPath) {
    const DWORD a = GetFileAttributesW(win32::wideFromUtf8(hostPath.empty() ? "." : hostPath).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::size_t hostRootLength(const std::string& p) {
    if (p.size() >= 2 && isSlash(p[0]) && isSlash(p[1])) {
        // \\server\share\ : two names after the two separators.
        std::size_t at = 2;
        for (int names = 0; names < 2 && at < p.size(); ++names) {
            while (at < p.size() && !isSlash(p[at])) ++at;
            if (at < p.size()) ++at;
        }
        return at;
    }
    if (!p.empty() && isSlash(p[0])) return 1;
    if (p.size() >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z'))
        return p.size() >= 3 && isSlash(p[2]) ? 3 : 2;
    return 0;
}

}  // namespace platform::detail
