#include "platform/win32/wide_text.h"

#include "formats/codepage.h"

namespace platform::win32 {

namespace {
void appendUtf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
}

// One code point of UTF-16 at text[pos]; a lone surrogate stands for U+FFFD.
char32_t decodeUtf16(const std::wstring& text, std::size_t& pos) {
    char32_t c = static_cast<char16_t>(text[pos++]);
    if (c >= 0xD800 && c < 0xDC00 && pos < text.size()) {
        char32_t low = static_cast<char16_t>(text[pos]);
        if (low >= 0xDC00 && low < 0xE000) {
            ++pos;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
}
}  // namespace

std::wstring wideFromCp1252(const std::string& cp1252) {
    std::wstring out;
    for (unsigned char c : cp1252) appendUtf16(out, formats::cp1252ToUnicode(c));
    return out;
}

std::string cp1252FromWide(const std::wstring& wide) {
    std::string out;
    for (std::size_t pos = 0; pos < wide.size();) {
        int byte = formats::unicodeToCp1252(decodeUtf16(wide, pos));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::wstring wideFromUtf8(const std::string& utf8) {
    std::wstring out;
    for (std::size_t pos = 0; pos < utf8.size();) appendUtf16(out, formats::decodeUtf8(utf8, pos));
    return out;
}

std::string utf8FromWide(const std::wstring& wide) {
    std::string out;
    for (std::size_t pos = 0; pos < wide.size();) formats::appendUtf8(out, decodeUtf16(wide, pos));
    return out;
}

// One argument as CommandLineToArgvW and the C runtime split it again: quoted, with
// the backslashes before a quote (and before the closing one) doubled.
std::wstring commandLineArgument(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace platform::win32
