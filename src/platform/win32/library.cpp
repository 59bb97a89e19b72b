// Shared libraries on Windows: LoadLibrary by name (a DLL beside the programs is found
// first, as the system searches the program's folder before the others).
#include "platform/library.h"

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"
#include "platform/translation.h"

#include <windows.h>

namespace platform {

void* loadLibrary(const std::string& name, bool quiet) {
    HMODULE library = LoadLibraryW(win32::wideFromUtf8(name).c_str());
    if (!library && !quiet)
        std::fprintf(stderr, tr("%s: %s cannot be loaded (error %lu)\n"), programLabel(), name.c_str(),
                     static_cast<unsigned long>(GetLastError()));
    return reinterpret_cast<void*>(library);
}

void* libraryEntry(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

// The system looks in the programs' folder first, where the installation puts ours.
void* loadInstalledLibrary(const std::string& fileName, bool quiet) { return loadLibrary(fileName, quiet); }

void unloadLibrary(void* library) {
    if (library) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

std::string libraryFileName(const std::string& stem) { return stem + ".dll"; }

}  // namespace platform
