// Code page 1252 <-> UTF-8. The core keeps every text in code page 1252; only the
// platform layer (glyphs, file names, clipboard, typed characters) speaks UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace formats {

// The Unicode code point of a code page 1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
char32_t cp1252ToUnicode(std::uint8_t byte);
// The byte for a code point, or -1 when code page 1252 has none.
int unicodeToCp1252(char32_t codePoint);

// What the keyboard delivers for a typed character that code page 1252 cannot hold
// (a symbol, a letter of another alphabet): one of the bytes the code page leaves
// undefined, so that a field refuses it audibly instead of losing it unheard.
constexpr std::uint8_t characterOutsideCodePage = 0x90;

std::string cp1252ToUtf8(const std::string& text);
std::string cp1252ToUtf8(const std::uint8_t* text, std::size_t count);
// Characters without a code page 1252 byte become `replacement`; malformed bytes too.
std::string utf8ToCp1252(const std::string& text, char replacement = '?');
// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns U+FFFD for malformed input.
char32_t decodeUtf8(const std::string& text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t codePoint);
// True when the bytes form complete, well-formed UTF-8.
bool isValidUtf8(const std::string& text);

}  // namespace formats
