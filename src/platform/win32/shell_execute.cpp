// Opening a program, a document or a web address on Windows: the shell's own
// ShellExecute does it, with the texts passed as wide strings and no command line
// built by us. Programs started for the program itself (startProgram) go through
// CreateProcess with each argument quoted as the C runtime reads it back.

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/shell_execute.h"
#include "platform/win32/wide_text.h"

// After our headers: the system headers define macros of the same names and values
// as the constants those declare.
#include <windows.h>
#include <shellapi.h>

namespace platform {

namespace {
std::vector<Launch> recorded;

}  // namespace

bool startProgram(const std::vector<std::string>& command, const std::string& directory, int* exitCode) {
    if (command.empty()) return false;
    std::wstring line;
    for (const std::string& arg : command) line += (line.empty() ? L"" : L" ") + win32::commandLineArgument(win32::wideFromUtf8(arg));
    std::wstring dir = win32::wideFromUtf8(directory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &startup, &process))
        return false;
    if (exitCode) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        *exitCode = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool shellExecute(WindowHandle, const std::string& verb, const std::string& file, const std::string& parameters,
                  const std::string& directory, int show) {
    Launch launch{verb, file, parameters, directory, show, {}, {}};
    launch.workingDirectory = directory.empty() ? currentDirectory() : hostPath(directory);
    if (!file.empty()) {
        // The shell decides what the file is; what it would run is the file and its parameter.
        launch.command.push_back(hostPath(file));
        if (!parameters.empty()) launch.command.push_back(formats::cp1252ToUtf8(parameters));
    }
    if (std::string(backendName()) == "headless") {   // the test world starts nothing
        recorded.push_back(launch);
        return !launch.command.empty();
    }
    if (file.empty()) return false;
    std::wstring wideVerb = win32::wideFromCp1252(verb), wideFile = win32::wideFromCp1252(file);
    std::wstring wideParameters = win32::wideFromCp1252(parameters), wideDirectory = win32::wideFromUtf8(launch.workingDirectory);
    HINSTANCE result = ShellExecuteW(nullptr, wideVerb.empty() ? nullptr : wideVerb.c_str(), wideFile.c_str(),
                                     wideParameters.empty() ? nullptr : wideParameters.c_str(),
                                     wideDirectory.empty() ? nullptr : wideDirectory.c_str(), show);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

const std::vector<Launch>& launches() { return recorded; }
void clearLaunches() { recorded.clear(); }

}  // namespace platform
