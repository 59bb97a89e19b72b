// The desktop on Windows: the user's desktop folder from the shell, links written by
// the shell's own link object, and files replaced whole with MoveFileEx.

#include "platform/desktop.h"
#include "platform/desktop_host.h"
#include "platform/directory.h"
#include "formats/shell_link.h"
#include "platform/win32/wide_text.h"

// After our headers: the system headers define macros of the same names and values
// as the constants those declare.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/com.h"

namespace platform {

namespace {
using win32::ComScope;
using win32::release;

std::wstring wide(const std::string& utf8) { return win32::wideFromUtf8(utf8); }

// The code page that programs without our manifest (the shell, a console's start)
// read a link's single-byte fields in: the system's, not the UTF-8 one this process
// runs with.
UINT systemCodePage() {
    DWORD page = 0;
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(wchar_t)) == 0 || page == 0)
        return 1252;
    return page;
}

// `text` in that code page; false when a character has no byte there.
bool inCodePage(const std::wstring& text, UINT page, std::string& out) {
    BOOL lossy = FALSE;
    const bool utf8 = page == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int n = WideCharToMultiByte(page, flags, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    out.assign(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(page, flags, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                            utf8 ? nullptr : &lossy);
    return n > 0 && !lossy;
}

// The target as a reader in the system's code page finds it: its own name where every
// character has a byte there, else its short name (which has only such characters).
std::string codePageTarget(const std::wstring& target) {
    const UINT page = systemCodePage();
    std::string bytes;
    if (inCodePage(target, page, bytes)) return bytes;
    std::wstring shortName(32768, L'\0');
    DWORD n = GetShortPathNameW(target.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
    std::string shortBytes;
    if (n > 0 && n < shortName.size() && inCodePage(shortName.substr(0, n), page, shortBytes)) return shortBytes;
    return bytes;
}

std::wstring hostWide(const std::string& corePath) { return wide(hostPath(corePath)); }

// A file that has just appeared on the desktop is opened by the shell (and by indexers
// and virus scanners) to show it: while they hold it, it cannot be moved or deleted. The
// step is tried again for up to two seconds.
template <typename Step>
bool whenNotInUse(Step step) {
    for (int attempt = 0;; ++attempt) {
        if (step()) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) ||
            attempt == 40)
            return false;
        Sleep(50);
    }
}

std::string parentDirectory(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}
}  // namespace

std::string detail::joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    return last == '\\' || last == '/' ? dir + name : dir + "\\" + name;
}

// Windows starts any link; there is no mark to set.
void detail::markLauncherTrusted(const std::string&) {}

std::string desktopDirectory() {
    LPITEMIDLIST list = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list)) && list) {
        wchar_t path[MAX_PATH] = L"";
        if (SHGetPathFromIDListW(list, path)) folder = win32::utf8FromWide(path);
        CoTaskMemFree(list);
    }
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool makeDesktopDirectory() {
    const std::wstring folder = wide(desktopDirectory());
    if (folder.empty()) return false;
    CreateDirectoryW(folder.c_str(), nullptr);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ShortcutKind nativeShortcutKind() { return ShortcutKind::shellLink; }

bool replaceFile(const std::string& filePath, const std::vector<std::uint8_t>& bytes, bool) {
    // The temporary file is made by GetTempFileName in the target's folder, so the final
    // move never crosses a volume. It is hidden while it is written: a writer killed
    // half-way leaves no stray file on the user's desktop.
    std::wstring dir = wide(parentDirectory(filePath));
    wchar_t temp[MAX_PATH] = L"";
    if (!GetTempFileNameW(dir.c_str(), L"KLM", 0, temp)) return false;
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    bool ok = file != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD written = 0;
        ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                               written == bytes.size());
        // Flushed before the move, so a crash cannot leave the new name on empty clusters.
        if (ok) ok = FlushFileBuffers(file) != 0;
        if (!CloseHandle(file)) ok = false;
    }
    if (ok) ok = SetFileAttributesW(temp, FILE_ATTRIBUTE_NORMAL) != 0;
    if (ok) ok = whenNotInUse([&] { return MoveFileExW(temp, wide(filePath).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0; });
    if (!ok) whenNotInUse([&] { return DeleteFileW(temp) != 0; });
    return ok;
}

// The shell's link object makes the link: the path, the working directory and the hot
// key, in the wide form so that accented names survive whatever the ANSI page. It is
// saved into memory and written with replaceFile, so a failed save never loses the
// link it was to replace.
bool saveShellLink(const formats::ShellLink& link, const std::string& filePath) {
    if (link.path.empty() || link.path.find('\0') != std::string::npos ||
        link.workingDirectory.find('\0') != std::string::npos)
        return false;
    ComScope com;
    if (!com.usable()) return false;
    IShellLinkW* shellLink = nullptr;
    IPersistStream* persist = nullptr;
    IStream* stream = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shellLink)));
    // The files as the host names them: the core's path may hold short names.
    const std::wstring target = link.hostPath.empty() ? hostWide(link.path) : wide(link.hostPath);
    ok = ok && SUCCEEDED(shellLink->SetPath(target.c_str()));
    if (ok && link.hasWorkingDirectory && !link.workingDirectory.empty())
        ok = SUCCEEDED(shellLink->SetWorkingDirectory(hostWide(link.workingDirectory).c_str()));
    if (ok && link.hotKey) ok = SUCCEEDED(shellLink->SetHotkey(link.hotKey));
    ok = ok && SUCCEEDED(shellLink->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)));
    ok = ok && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    ok = ok && SUCCEEDED(persist->Save(stream, TRUE));
    std::vector<std::uint8_t> bytes;
    HGLOBAL memory = nullptr;
    ULARGE_INTEGER size{};
    if (ok) ok = SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory));
    if (ok) {
        // The stream's position after the save is the link's length.
        const auto* data = static_cast<const std::uint8_t*>(GlobalLock(memory));
        ok = data != nullptr;
        if (ok) bytes.assign(data, data + size.QuadPart);
        GlobalUnlock(memory);
    }
    release(stream);
    release(persist);
    release(shellLink);
    // The object writes the target's single-byte fields in this process's code page,
    // UTF-8, which the shell reads as its own: they are written anew in the system's.
    if (ok) bytes = formats::retargetShellLink(bytes, codePageTarget(target), win32::utf8FromWide(target));
    return ok && !bytes.empty() && replaceFile(filePath, bytes);
}

}  // namespace platform
