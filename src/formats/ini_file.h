// The text of an INI file: its bytes as code page 1252 text, and the value of a key
// in a section, as the profile strings read them.
//
// The files are code page 1252, as the programs write them; one that an editor saved
// in UTF-8 or UTF-16 (with or without a byte order mark) is read as the same text in
// the code page, so that its first section and its accented folders are not lost.
// Section and key names compare without regard to case; blanks around names and
// values, blank lines and ';' comments do not count, and a value in matching quotes
// loses them.
#pragma once

#include <cstddef>
#include <string>

namespace formats {

// The file's text in code page 1252. `encoding` names what it was read as when that
// was not code page 1252 (else it is left as it was); `lacking` counts the characters the
// code page has no byte for, read as '?'.
std::string iniText(const std::string& bytes, std::string& encoding, std::size_t& lacking);

// The value of `key` in `section` of the text; false when the file does not name it.
// A key present with an empty value is found: some settings mean something when empty.
bool findIniValue(const std::string& text, const std::string& section, const std::string& key, std::string& value);

// `text` without the blanks, tabs and line ends at either end.
std::string iniTrimmed(const std::string& text);

}  // namespace formats
