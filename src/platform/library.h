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

}  // namespace platform
