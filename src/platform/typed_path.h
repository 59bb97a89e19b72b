// What a shell makes of a path the user types for a shortcut, so that the shortcut
// names the file the user meant. On POSIX hosts a leading "~" is the user's home
// folder, and a bare program name that is no file of the current folder is the
// program of that name on the search path; on Windows a path stays as typed.
//
// Paths are core paths (code page 1252).
#pragma once

#include <string>

namespace platform {

// `typed` with a leading "~" (alone or before a separator) replaced by the home folder.
std::string withHomeExpanded(const std::string& typed);

// The program a bare name stands for on the search path, or "" when there is none.
std::string programOnSearchPath(const std::string& bareName);

}  // namespace platform
