// The configuration lookup: finds KALIMO.INI, reads one value and expands the
// program-directory marker '@' in it.
//
// The file is the one in the Windows directory when it exists there (a key it lacks
// is read from the copies searched after it, down to the installed one), else the
// one in the start directory (whether or not it exists); the choice and the reading
// are made anew on every call. Values are read whole, however long: most are paths,
// and a path cut short names another place. A leading '@', and
// an '@' right before a path separator, stand for the program directory: the
// "PGMKALIMO" value of section "KALIMO" (taken from the program's own folder when it
// is relative, as an installation's own file writes it, so the installation may be
// moved), or the start directory when that is empty or itself begins with '@'. Text that was put in for a marker is not scanned
// again, so a program directory holding a marker cannot expand without end.
//
// On this host the separator is '/'; a value written with '\' (as the environment's
// files are) is accepted: "@\" is a marker too, and every '\' of a value is read
// as '/'.
#pragma once

#include <string>
#include <vector>

namespace settings {

constexpr const char* configFileName = "KALIMO.INI";
constexpr const char* defaultSection = "KALIMO";
constexpr const char* programDirectoryKey = "PGMKALIMO";

// The value, or "" when the key, the section or the file is missing. An empty
// section means "KALIMO". Never fails, never writes.
std::string readConfig(const std::string& section, const std::string& key);

// The file readConfig reads now (a full path; it may not exist).
std::string configFilePath();
// The copies of the file read now, most personal first: those that exist in the
// settings folders, or the start directory's alone (which may not exist).
std::vector<std::string> configCopies();
// The copy that gives this key now: the user's own, or one searched after it when the
// user's lacks the key; "" when none has it.
std::string configValueSource(const std::string& section, const std::string& key);

// A configured path with the separators of this host.
std::string nativePath(std::string path);

// `value` with its program-directory markers expanded as readConfig does, and the
// separators of this host: for paths the configuration points at from elsewhere
// (a voice's registry entry in an installation's own registry file).
std::string expandMarkers(std::string value);

}  // namespace settings
