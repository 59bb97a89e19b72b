// The start directory: the current directory when the program started, noted once
// before anything changes it. The configuration lookup falls back to it, and '@'
// stands for it when no program directory is configured.
#pragma once

#include <string>

namespace settings {

// Without a trailing separator (the root directory is kept as the empty text).
// Never changes once noted.
extern std::string startDir;

// Notes the start directory (once; later calls keep the first one).
void captureStartDirectory();
// Sets it outright (tests; a host that starts elsewhere). A trailing separator is dropped.
void setStartDirectory(const std::string& directory);

}  // namespace settings
