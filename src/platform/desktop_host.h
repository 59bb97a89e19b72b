// What the shared desktop code (desktop.cpp) asks of the host's own desktop file.
#pragma once

#include <string>

namespace platform::detail {

// A folder and a name in it, with the host's separator.
std::string joinPath(const std::string& dir, const std::string& name);
// Marks a launcher as one the desktop may start, where the desktop keeps such a mark.
void markLauncherTrusted(const std::string& filePath);

}  // namespace platform::detail
