/*
 * Converts text between Windows code page 1252 and UTF-8, one character at a time through Unicode
 * code points. The table covers the 32 bytes where the code page departs from Latin-1 and is read
 * in both directions. Decoding reports a malformed byte as U+FFFD and moves on by one byte; the
 * validity check and the conversion to the code page both build on that.
 */
#include "formats/codepage.h"

namespace formats {

namespace {
// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

char32_t cp1252ToUnicode(std::uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) return high[byte - 0x80];
    return byte;
}

// Gives -1 for what the code page lacks. U+20AC is found at index 0 and gives 0x80. Code points
// 0x80 to 0x9F match only where the table maps a byte to itself, such as 0x81.
int unicodeToCp1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (high[i] == codePoint) return 0x80 + i;
    return -1;
}

// Does not check its input: a surrogate would be encoded like any other value. U+00E9 gives 0xC3
// 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp1252ToUtf8(const std::uint8_t* text, std::size_t count) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) appendUtf8(out, cp1252ToUnicode(text[i]));
    return out;
}

std::string cp1252ToUtf8(const std::string& text) {
    return cp1252ToUtf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Needs pos < s.size(). pos stays put until the whole sequence has been checked, so after a
// failure the next call starts at the following byte.
char32_t decodeUtf8(const std::string& s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(pos);
    int extra;
    char32_t c;
    if (b < 0x80) {
        ++pos;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if (pos + i >= s.size() || (byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values past U+10FFFF. 0xC0 0x80 decodes to 0, below
    // the two-byte minimum 0x80, and so fails.
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += extra + 1;
    return c;
}

bool isValidUtf8(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t before = pos;
        // A genuine U+FFFD in the text takes three bytes, while an error advances by one; this
        // tells them apart.
        if (decodeUtf8(text, pos) == 0xFFFD && !(pos - before == 3 && text.compare(before, 3, "\xEF\xBF\xBD") == 0))
            return false;
    }
    return true;
}

std::string utf8ToCp1252(const std::string& text, char replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        int b = unicodeToCp1252(decodeUtf8(text, pos));
        // Each malformed byte yields one replacement, as does each character the code page lacks.
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

}  // namespace formats
