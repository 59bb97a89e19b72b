#include "platform/typed_path.h"

#include <cstdlib>

#include "platform/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "platform/shell_execute.h"
#endif

namespace platform {

namespace {
std::string homeFolder() {
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    return home && *home ? corePath(home) : std::string();
}

bool isSeparator(char c) { return c == '/' || c == pathSeparator; }
}  // namespace

std::string withHomeExpanded(const std::string& typed) {
    if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && !isSeparator(typed[1]))) return typed;
    std::string home = homeFolder();
    if (home.empty()) return typed;
    if (typed.size() > 1 && isSeparator(home.back())) home.pop_back();
    return home + typed.substr(1);
}

std::string programOnSearchPath(const std::string& bareName) {
#ifdef _WIN32
    (void)bareName;
    return {};
#else
    if (bareName.empty()) return {};
    std::string found = onSearchPath(cp1252ToUtf8(bareName));
    return found.empty() ? std::string() : corePath(found);
#endif
}

}  // namespace platform
