// Texts at the border with the Windows API, which is called in its wide-character
// form only: code page 1252 (the core's texts) and UTF-8 (host paths, as on every
// host) to and from UTF-16, converted here rather than by the system's ANSI code
// page, so a program behaves alike on every Windows whatever that page is.
#pragma once

#include <string>

namespace platform::win32 {

std::wstring wideFromCp1252(const std::string& cp1252);
// Characters without a code page 1252 byte become '?'.
std::string cp1252FromWide(const std::wstring& wide);
std::wstring wideFromUtf8(const std::string& utf8);
std::string utf8FromWide(const std::wstring& wide);

// One argument of a command line, quoted so that CommandLineToArgvW and the C runtime
// split it back into exactly this text.
std::wstring commandLineArgument(const std::wstring& argument);

}  // namespace platform::win32
