// Directory search and the names the core uses for files.
//
// hostPath and corePath are the only conversions between the two: every file the
// core names is opened through hostPath, every host path the core is given (the
// working directory, the settings and data folders) comes through corePath.
//
// The core keeps every text in code page 1252, file names included; the host's file
// system holds bytes (UTF-8 by custom). A name that converts to code page 1252 and
// back unchanged is used as it is. Any other name (characters outside the code page,
// bytes that are not UTF-8) is shown with '?' for what cannot be shown, and is
// reached through its short 8.3 name: every entry of a search gets one (NAME~1.EXT
// when its own name is not already a short name), and a path that names a file by
// its short name opens the same file (hostPath).
//
// Patterns: '*' matches any run of characters, '?' exactly one, and a pattern that
// ends in ".*" also matches a name without a full stop ("*.*" matches every name).
// Letters match without regard to case, the accented ones of the code page too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr std::uint32_t attributeReadOnly = 0x01;
constexpr std::uint32_t attributeHidden = 0x02;     // a leading full stop on this host
constexpr std::uint32_t attributeSystem = 0x04;     // not a plain file or directory (device, socket, pipe)
constexpr std::uint32_t attributeDirectory = 0x10;

// One entry of a directory search.
struct FindRecord {
    std::int64_t time = 0;          // last modification, seconds since 1970
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
    std::string name;               // long name, code page 1252, at most 260 characters
    std::string shortName;          // 8.3 name, code page 1252, at most 12 characters
    std::string hostName;           // the name as the file system holds it
    bool exactName = true;          // `name` converts back to `hostName`
    // The name the core should use to reach the file: the long name when it is exact,
    // the short name otherwise.
    const std::string& pathName() const { return exactName ? name : shortName; }
};

// Entries of `directory` (a core path; empty means the current directory) whose long
// name matches `mask`, in the order of their host names; "." and ".." are left out.
// False when the directory cannot be read (out is then empty).
bool findFiles(const std::string& directory, const std::string& mask, std::vector<FindRecord>& out);

// The wildcard match described above.
bool matchesPattern(const std::string& name, const std::string& pattern);

// A core path (code page 1252, '/' or '\\' between names) as the host path that opens
// the same file: each name converts as it is when the host holds it so, else the
// entry with that short name (or that shown name, when only one entry has it) in
// its directory is taken. Names that match nothing are converted as they are.
std::string hostPath(const std::string& corePath);
// A host path as the core path for it: each name of the path that does not convert
// exactly is replaced by its short name.
std::string corePath(const std::string& hostPath);

// A core path that names an existing directory.
bool isDirectory(const std::string& corePath);

}  // namespace platform
