// The POSIX environment calls the tests use, under the names the Windows C library
// gives them. Included in every test source of the Windows build.
#pragma once

#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}
// An empty value removes the variable.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
