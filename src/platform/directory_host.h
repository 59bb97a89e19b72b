// What the directory code asks of the host's file system: the entries of a folder, whether
// a path exists, and how its paths begin. One form for each host (directory_posix.cpp,
// win32/directory.cpp); names travel as UTF-8 on both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/directory.h"

namespace platform::detail {

// Every entry of a host directory ("" the current one) but "." and "..", with its host
// name, time, size and attributes filled in (the shown and short names are not).
bool readHostDirectory(const std::string& hostDirectory, std::vector<FindRecord>& out);

bool hostEntryExists(const std::string& hostPath);
bool hostIsDirectory(const std::string& hostPath);

// How many characters of the path name its root, the start an absolute path has before
// its first name: "/" here; "C:\", "\\server\share\", "\" or (the drive's current
// folder) "C:" on Windows. 0 for a path relative to the current directory.
std::size_t hostRootLength(const std::string& hostPath);

}  // namespace platform::detail
