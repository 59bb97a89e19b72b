#include "platform/library.h"

#include <cstdio>
#include <dlfcn.h>

namespace platform {

void* loadLibrary(const std::string& name, bool quiet) {
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && !quiet) std::fprintf(stderr, "kalimo: %s cannot be loaded: %s\n", name.c_str(), ::dlerror());
    return library;
}

void* libraryEntry(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

}  // namespace platform
