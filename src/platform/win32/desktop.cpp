// The desktop on Windows: the user's desktop folder from the shell, links written by
// the shell's own link object, and files replaced whole with MoveFileEx.

#include "platform/desktop.h"
#include "platform/desktop_host.h"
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
    if (ok) ok = MoveFileExW(temp, wide(filePath).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileW(temp);
    return ok;
}

// The shell's link object makes the link: the path, the working directory and the hot
// key, in the wide form so that accented names survive whatever the ANSI page. It is
// saved into memory and written with replaceFile, so a failed save never loses the
// link it was to replace.
bool saveShellLink(const ShellLink& link, const std::string& filePath) {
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
    ok = ok && SUCCEEDED(shellLink->SetPath(win32::wideFromCp1252(link.path).c_str()));
    if (ok && link.hasWorkingDirectory && !link.workingDirectory.empty())
        ok = SUCCEEDED(shellLink->SetWorkingDirectory(win32::wideFromCp1252(link.workingDirectory).c_str()));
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
    return ok && !bytes.empty() && replaceFile(filePath, bytes);
}

}  // namespace platform
