/*
 * Reads INI text in two steps that callers chain: iniText turns raw file bytes into code page
 * 1252, then findIniValue scans that text line by line for one key. The encoding is guessed from
 * the leading bytes first and from the whole content last, and every Unicode form passes through
 * UTF-8 on its way to the code page. Nothing is kept between calls, so each lookup scans from the
 * top.
 */
#include "formats/ini_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "formats/codepage.h"

namespace formats {

namespace {

// The sizes are compared first because std::equal would otherwise read past a shorter b. The casts
// matter: tolower is undefined for the negative values accented letters have where char is signed.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string utf16ToUtf8(const std::string& bytes, std::size_t from, bool bigEndian) {
    std::string utf8;
    auto unit = [&](std::size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    // An odd byte at the end is dropped.
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A surrogate pair becomes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // U+1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        appendUtf8(utf8, c);
    }
    return utf8;
}

// The file's text as UTF-8 with the name of its encoding, or nullopt for code page 1252.
std::optional<std::string> asUtf8(const std::string& bytes, std::string& encoding) {
    // Past the end this gives 0x100, which no byte equals, so files of one or two bytes fail the
    // tests below without a size check.
    auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    const char *little = "UTF-16 (little-endian)", *big = "UTF-16 (big-endian)";
    if (at(0) == 0xFF && at(1) == 0xFE) return encoding = little, utf16ToUtf8(bytes, 2, false);
    if (at(0) == 0xFE && at(1) == 0xFF) return encoding = big, utf16ToUtf8(bytes, 2, true);
    // Without a mark, UTF-16 shows itself by the zero half of its first character.
    if (at(0) != 0 && at(1) == 0) return encoding = little, utf16ToUtf8(bytes, 0, false);
    if (at(0) == 0 && at(1) != 0 && at(1) < 0x100) return encoding = big, utf16ToUtf8(bytes, 0, true);
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return encoding = "UTF-8 with a byte order mark", bytes.substr(3);
    // Code page 1252 text with accents is never well-formed UTF-8 in practice.
    bool wide = std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Pure ASCII falls through, being the same bytes in both encodings.
    if (wide && isValidUtf8(bytes)) return encoding = "UTF-8", bytes;
    return std::nullopt;
}

}  // namespace

std::string iniTrimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string iniText(const std::string& bytes, std::string& encoding, std::size_t& lacking) {
    lacking = 0;
    std::optional<std::string> utf8 = asUtf8(bytes, encoding);
    if (!utf8) return bytes;
    constexpr char mark = '\x01';   // no setting holds it
    // Marking first keeps the file's own question marks out of the count.
    std::string text = utf8ToCp1252(*utf8, mark);
    lacking = static_cast<std::size_t>(std::count(text.begin(), text.end(), mark));
    std::replace(text.begin(), text.end(), mark, '?');
    return text;
}

// The first match wins, and a section that appears twice is searched in both places. When nothing
// matches, `value` is left untouched.
bool findIniValue(const std::string& text, const std::string& section, const std::string& key, std::string& value) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    std::string wantSection = iniTrimmed(section), wantKey = iniTrimmed(key);
    while (std::getline(in, line)) {
        std::string t = iniTrimmed(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            // A header without ']' takes the rest of the line as its name.
            inSection = sameName(iniTrimmed(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), wantSection);
            continue;
        }
        if (!inSection) continue;
        // Only the first '=' splits, so "a=b=c" gives "b=c".
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        if (!sameName(iniTrimmed(t.substr(0, eq)), wantKey)) continue;
        value = iniTrimmed(t.substr(eq + 1));
        // One pair of quotes goes, and blanks inside it stay; the size test leaves a lone quote
        // alone.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return true;
    }
    return false;
}

}  // namespace formats
