#include "platform/library.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/translation.h"

namespace platform {

void* loadLibrary(const std::string& name, bool quiet) {
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && !quiet) std::fprintf(stderr, tr("%s: %s cannot be loaded: %s\n"), programLabel(), name.c_str(), ::dlerror());
    return library;
}

void* libraryEntry(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void* loadInstalledLibrary(const std::string& fileName, bool quiet) {
    if (fileName.find('/') != std::string::npos) return loadLibrary(fileName, quiet);
    const std::string ownPath = installLibraryDirectory() + "/" + fileName;
    void* own = ::dlopen(ownPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (own) return own;
    // The installation's own copy is there but damaged (empty, cut short, another
    // architecture): that is the fault to tell, not that the host has no copy of its own.
    const char* why = ::dlerror();
    const std::string ownError = ::access(ownPath.c_str(), F_OK) == 0 ? (why ? why : "not a library") : "";
    if (ownError.empty()) return loadLibrary(fileName, quiet);
    void* host = loadLibrary(fileName, true);
    if (!host && !quiet) std::fprintf(stderr, tr("%s: %s cannot be loaded: %s\n"), programLabel(), ownPath.c_str(), ownError.c_str());
    return host;
}

void unloadLibrary(void* library) {
    if (library) ::dlclose(library);
}

std::string libraryFileName(const std::string& stem) { return "lib" + stem + ".so"; }

}  // namespace platform
