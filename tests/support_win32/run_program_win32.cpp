// Running a program of the build tree from a test, on Windows: CreateProcess with its
// own environment block and the standard streams on the files asked for.
#include <vector>

#include "platform/win32/wide_text.h"
#include "support/world.h"

#include <windows.h>

namespace kalimo::testing {

namespace {
using platform::win32::wideFromUtf8;

std::wstring nameOf(const std::wstring& item) { return item.substr(0, item.find(L'=', 1) + 1); }

HANDLE openStream(const std::string& path, bool input) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    std::wstring name = path.empty() ? L"NUL" : wideFromUtf8(path);
    return CreateFileW(name.c_str(), input ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       input ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& stdoutFile,
               const std::string& stderrFile, const std::string& workingDirectory) {
    std::vector<std::wstring> own;
    for (const std::string& e : environment) own.push_back(wideFromUtf8(e));
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* e = strings; *e; e += wcslen(e) + 1) {
            std::wstring item = e;
            bool replaced = false;
            for (const std::wstring& o : own)
                if (_wcsicmp(nameOf(item).c_str(), nameOf(o).c_str()) == 0) replaced = true;
            if (!replaced) block += item + L'\0';
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const std::wstring& o : own) block += o + L'\0';
    block += L'\0';

    std::string path = program.find_first_of("/\\") == std::string::npos ? std::string(KALIMO_BIN_DIR) + "/" + program
                                                                          : program;
    std::wstring line = platform::win32::commandLineArgument(wideFromUtf8(path));
    for (const std::string& a : arguments) line += L" " + platform::win32::commandLineArgument(wideFromUtf8(a));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = openStream("", true);
    startup.hStdOutput = openStream(stdoutFile, false);
    startup.hStdError = openStream(stderrFile, false);
    PROCESS_INFORMATION process{};
    std::wstring dir = wideFromUtf8(workingDirectory);
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                  block.data(), dir.empty() ? nullptr : dir.c_str(), &startup, &process);
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace kalimo::testing
