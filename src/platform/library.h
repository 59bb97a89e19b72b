// Shared libraries of the host, loaded by name when a part first needs them, so a
// program starts, and speaks by its own means, when one is missing.
#pragma once

#include <string>

namespace platform {

// The library's handle, or null (the reason once on stderr unless `quiet`). A bare
// file name is looked for in the installation's own library folder first, then where
// the host looks for libraries; a name with a folder is loaded from there alone.
void* loadLibrary(const std::string& name, bool quiet = false);
void* libraryEntry(void* library, const char* name);
// Lets the library go (null: nothing).
void unloadLibrary(void* library);
// The host's file name of a library: "mbrola" gives libmbrola.so here, mbrola.dll on
// Windows.
std::string libraryFileName(const std::string& stem);

// An entry point as the function type it has; false when the library lacks it.
template <typename Function>
bool loadEntry(void* library, const char* name, Function*& entry) {
    entry = reinterpret_cast<Function*>(libraryEntry(library, name));
    return entry != nullptr;
}

}  // namespace platform
