// Shared libraries of the host, loaded by name when a part first needs them, so a
// program starts, and speaks by its own means, when one is missing.
#pragma once

#include <string>

namespace platform {

// The library's handle, or null (the reason once on stderr unless `quiet`).
void* loadLibrary(const std::string& name, bool quiet = false);
void* libraryEntry(void* library, const char* name);

// An entry point as the function type it has; false when the library lacks it.
template <typename Function>
bool loadEntry(void* library, const char* name, Function*& entry) {
    entry = reinterpret_cast<Function*>(libraryEntry(library, name));
    return entry != nullptr;
}

// The installation's own copy first (lib/kalimo here; on Windows the programs' folder,
// which the system searches first anyway), then where the host looks for libraries,
// so a library of the same name elsewhere does not stand in for ours. A name with a
// folder is loaded from there alone.
void* loadInstalledLibrary(const std::string& fileName, bool quiet = false);
// Lets the library go (null: nothing).
void unloadLibrary(void* library);
// The host's file name of a library: "mbrola" gives libmbrola.so here, mbrola.dll on
// Windows.
std::string libraryFileName(const std::string& stem);

}  // namespace platform
