// Shell links: our own writer and reader of the binary .lnk format, the file a
// desktop shortcut is made of.
//
// The writer sets what the shortcut creator knows: the target path (kept twice in
// the LinkInfo, as code page 1252 text and as UTF-16, so accented names survive on
// any system), the working directory (UTF-16 string data) and the hot key. The
// reader takes the same format back, from our files or anyone's, and checks every
// size and offset against the buffer before it touches a byte; a damaged file is
// refused with a reason, never read past its end.
//
// Texts are code page 1252 on both sides, as the core keeps them. Saving a link to
// a file is desktop.h's business; this module only knows the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct ShellLink {
    std::string path;                  // target program
    std::string workingDirectory;      // may be empty
    std::uint16_t hotKey = 0;          // low byte virtual key, high byte 1 shift | 2 control | 4 alt; 0 = none
    bool hasWorkingDirectory = true;   // writing: store it (an empty one is left out); reading: one was stored
    // Writing, optional: the target as the host names it (UTF-8), for the Unicode form,
    // which then names the real file where `path` had to use a short name.
    std::string hostPath = {};
};

// Hot-key modifier bits of the high byte.
constexpr std::uint8_t hotKeyShift = 0x01;
constexpr std::uint8_t hotKeyControl = 0x02;
constexpr std::uint8_t hotKeyAlt = 0x04;

// The bytes of a link file. Empty when the link cannot be expressed: a NUL inside
// a text (it would cut the stored string short) or a working directory longer than
// the 65535 characters a string may count.
std::vector<std::uint8_t> encodeShellLink(const ShellLink& link);

// The link `bytes` (another writer's) with its target given anew, for a reader in
// another code page than the writer's: the item-id list, whose names are in the
// writer's code page, is left out (its flag cleared), and the LinkInfo is replaced by
// ours, with `codePagePath` as its code page path (bytes in the reader's code page) and
// `unicodePath` (UTF-8) as its Unicode one. Everything else is kept byte for byte.
// Empty, with a reason in *error when given, for bytes that are not a well-formed link,
// or an empty target or one with a NUL inside.
std::vector<std::uint8_t> retargetShellLink(const std::vector<std::uint8_t>& bytes, const std::string& codePagePath,
                                            const std::string& unicodePath, std::string* error = nullptr);

// Reads a link. False, with a short reason in *error when given, for anything that
// is not a well-formed link: wrong header or class id, a size or offset pointing
// outside its structure or the file, a string without its terminator, a missing
// terminal block. The path comes from the Unicode form when the file has one (texts
// outside code page 1252 become '?'), else from the code page form.
bool decodeShellLink(const std::vector<std::uint8_t>& bytes, ShellLink& out, std::string* error = nullptr);

}  // namespace formats
