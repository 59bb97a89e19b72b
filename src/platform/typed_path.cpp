/*
 * Resolves a typed "~" from HOME and a bare program name from the search path, handing host paths
 * back through corePath; the Windows versions look nothing up.
 */
#include "platform/typed_path.h"

#include "platform/platform.h"
#ifndef _WIN32
#include <cstdlib>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/shell_execute.h"
#endif

namespace platform {

// On Windows neither is a shell's custom: a typed path stays as it is.
#ifdef _WIN32
std::string withHomeExpanded(const std::string& typed) { return typed; }
std::string programOnSearchPath(const std::string&) { return {}; }
#else
std::string withHomeExpanded(const std::string& typed) {
    // A name right after the tilde, as in "~other", leaves the path as typed.
    if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && typed[1] != pathSeparator)) return typed;
    const char* variable = std::getenv("HOME");
    if (!variable || !*variable) return typed;
    std::string home = corePath(variable);
    // The rest of the path brings its own separator; a lone "~" keeps the one in HOME.
    if (typed.size() > 1 && home.back() == pathSeparator) home.pop_back();
    return home + typed.substr(1);
}

std::string programOnSearchPath(const std::string& bareName) {
    if (bareName.empty()) return {};
    std::string found = onSearchPath(formats::cp1252ToUtf8(bareName));
    return found.empty() ? std::string() : corePath(found);
}
#endif

}  // namespace platform
