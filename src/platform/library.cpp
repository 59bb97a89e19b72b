#include "platform/library.h"

#include <cstdio>
#include <dlfcn.h>

#include "platform/platform.h"

namespace platform {

void* loadLibrary(const std::string& name, bool quiet) {
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && !quiet) std::fprintf(stderr, "kalimo: %s cannot be loaded: %s\n", name.c_str(), ::dlerror());
    return library;
}

void* libraryEntry(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void* loadInstalledLibrary(const std::string& fileName, bool quiet) {
    if (fileName.find('/') == std::string::npos)
        if (void* own = loadLibrary(installLibraryDirectory() + "/" + fileName, true)) return own;
    return loadLibrary(fileName, quiet);
}

void unloadLibrary(void* library) {
    if (library) ::dlclose(library);
}

std::string libraryFileName(const std::string& stem) { return "lib" + stem + ".so"; }

}  // namespace platform
