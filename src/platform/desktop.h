// The desktop side of making a shortcut: where the user's desktop folder is, which
// link names are safe to turn into a file name, and writing the file so that a
// failed write never leaves a truncated link or loses the one it was to replace.
// Two kinds of shortcut can be written: a shell link (.lnk, shell_link.h) or a
// freedesktop launcher (.desktop) that this host's desktops start directly.
// Temporary files that a killed writer left in a folder are swept before the next
// write there.
//
// Names and link texts are code page 1252; file paths are host paths (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/shell_link.h"

namespace platform {

// The user's desktop folder, without a trailing separator: $XDG_DESKTOP_DIR when it
// is an absolute path; else the XDG_DESKTOP_DIR line of user-dirs.dirs in
// $XDG_CONFIG_HOME (default ~/.config), "$HOME/..." or absolute; else ~/Desktop.
// The folder is not created.
std::string desktopDirectory();

// Makes the desktop folder when it does not exist yet, as the desktop itself would;
// only its last step, so a wrong setting cannot scatter folders around. False when
// there is no folder afterwards.
bool makeDesktopDirectory();

// The shortcut a desktop of this host starts: a launcher here, a shell link on
// Windows.
enum class ShortcutKind { shellLink, launcher };
ShortcutKind nativeShortcutKind();
// ".lnk" or ".desktop".
std::string shortcutExtension(ShortcutKind kind);

// Why a name cannot become one file name in the desktop folder.
enum class LinkNameProblem {
    none,
    empty,
    separator,   // '/' or '\\'
    reserved,    // "." or ".."
    control,     // NUL or another control character
    tooLong,     // longer than a file name once the extension is added
};
LinkNameProblem linkNameProblem(const std::string& nameCp1252, const std::string& extension);

// <desktop folder>/<name><extension> as a host path, e.g. extension ".lnk".
std::string desktopLinkPath(const std::string& nameCp1252, const std::string& extension);

// Writes bytes to filePath through a temporary file in the same folder, synced and
// renamed over the target, so readers see either the old file or the whole new one.
// First it removes the temporary files of earlier writers in that folder whose
// process is gone (a write killed half-way), and only those.
// The new file gets the usual permissions (0666 less the umask), plus execute where
// read is granted when `executable`. False on failure, with the old file intact and
// the temporary file removed.
bool replaceFile(const std::string& filePath, const std::vector<std::uint8_t>& bytes, bool executable = false);

// Encodes and writes a shell link with replaceFile.
bool saveShellLink(const formats::ShellLink& link, const std::string& filePath);
// Reads and decodes a link file.
bool loadShellLink(const std::string& filePath, formats::ShellLink& out, std::string* error = nullptr);

// The text of a freedesktop launcher for the link (formats::desktopEntryText), of the
// program's and the folder's names as the host holds them: the link's host path when
// it has one. Empty when a host text holds a control character.
std::string desktopLauncherText(const std::string& nameCp1252, const formats::ShellLink& link);
// Writes that text with replaceFile, executable (desktops start only such launchers),
// and marks it trusted where the desktop keeps such a mark (gio metadata), since some
// desktops start only launchers that are both. The mark is a courtesy: without gio,
// or when it fails, the launcher is still written and true is returned.
bool saveDesktopLauncher(const std::string& nameCp1252, const formats::ShellLink& link, const std::string& filePath);

// Whether the real name of a core path, as the host holds it, has a control character
// (C0, DEL, C1): no launcher can hold such a path, and a short name can hide it.
bool hostPathHasControl(const std::string& corePath);

}  // namespace platform
