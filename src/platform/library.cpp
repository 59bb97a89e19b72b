#include "platform/library.h"

#include <cstdio>
#include <dlfcn.h>

#include "platform/platform.h"

namespace platform {

void* loadLibrary(const std::string& name, bool quiet) {
    void* library = nullptr;
    // The installation's copy first, as a program's own folder comes first on Windows:
    // a library of the same name elsewhere on the host does not stand in for ours.
    if (name.find('/') == std::string::npos)
        library = ::dlopen((installLibraryDirectory() + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && !quiet) std::fprintf(stderr, "kalimo: %s cannot be loaded: %s\n", name.c_str(), ::dlerror());
    return library;
}

void* libraryEntry(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void unloadLibrary(void* library) {
    if (library) ::dlclose(library);
}

std::string libraryFileName(const std::string& stem) { return "lib" + stem + ".so"; }

}  // namespace platform
