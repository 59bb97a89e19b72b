// Profile strings: the INI reading that the configuration lookup and the console's
// appearance settings are written against. Read anew on every call.
//
// A bare file name is read in the settings folders in turn, most personal first: a
// key that the user's copy lacks (or a copy that cannot be read) takes its value from
// the next copy, down to the installed one. A key present with an empty value is
// not lacking: some settings mean something when empty.
//
// The files are code page 1252, as the programs write them; one that an editor saved
// in UTF-8 or UTF-16 (with or without a byte order mark) is read as the same text in
// the code page, so that its first section and its accented folders are not lost.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"

namespace platform {

namespace {
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> copiesOf(const std::string& file) {
    if (file.find_first_of("/\\") != std::string::npos) return {file};
    std::vector<std::string> copies;
    for (const std::string& dir : settingsDirectories()) copies.push_back(dir + pathSeparator + file);
    return copies;
}

std::string utf16ToUtf8(const std::string& bytes, std::size_t from, bool bigEndian) {
    std::string utf8;
    auto unit = [&](std::size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        formats::appendUtf8(utf8, c);
    }
    return utf8;
}

// The file's text as UTF-8 with the name of its encoding, or nullopt for code page 1252.
std::optional<std::string> asUtf8(const std::string& bytes, std::string& encoding) {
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
    if (wide && formats::isValidUtf8(bytes)) return encoding = "UTF-8", bytes;
    return std::nullopt;
}

// The file's text in code page 1252; `lacking` counts the characters it has no byte for.
std::string decodedText(const std::string& bytes, std::string& encoding, std::size_t& lacking) {
    lacking = 0;
    std::optional<std::string> utf8 = asUtf8(bytes, encoding);
    if (!utf8) return bytes;
    constexpr char mark = '\x01';   // no setting holds it
    std::string text = formats::utf8ToCp1252(*utf8, mark);
    lacking = static_cast<std::size_t>(std::count(text.begin(), text.end(), mark));
    std::replace(text.begin(), text.end(), mark, '?');
    return text;
}

void tellEncoding(const std::string& path, const std::string& encoding, std::size_t lacking) {
    static std::set<std::string> told;
    if (!told.insert(path + '\n' + encoding).second) return;
    std::string note = lacking ? "; " + std::to_string(lacking) + (lacking == 1 ? " character" : " characters") +
                                     " that code page 1252 lacks read as '?'"
                               : "";
    std::fprintf(stderr, "%s: read as %s (the programs write code page 1252)%s\n", formats::cp1252ToUtf8(path).c_str(),
                 encoding.c_str(), note.c_str());
}

bool lookUp(const std::string& path, const std::string& section, const std::string& key, std::string& value) {
    std::ifstream file(hostPath(path), std::ios::binary);
    if (!file) return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string encoding;
    std::size_t lacking = 0;
    std::istringstream in(decodedText(bytes, encoding, lacking));
    if (!encoding.empty()) tellEncoding(path, encoding, lacking);
    std::string line;
    bool inSection = false;
    std::string wantSection = trim(section), wantKey = trim(key);
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            inSection = sameName(trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), wantSection);
            continue;
        }
        if (!inSection) continue;
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        if (!sameName(trim(t.substr(0, eq)), wantKey)) continue;
        value = trim(t.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return true;
    }
    return false;
}
}  // namespace

std::string profileSource(const std::string& section, const std::string& key, const std::string& file,
                          std::string& value) {
    for (const std::string& copy : copiesOf(file))
        if (lookUp(copy, section, key, value)) return copy;
    return {};
}

unsigned getPrivateProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                 char* buffer, unsigned size, const std::string& file) {
    if (!buffer || size == 0) return 0;
    std::string value;
    if (profileSource(section, key, file, value).empty()) value = trim(defaultValue);
    unsigned n = static_cast<unsigned>(std::min<std::size_t>(value.size(), size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

std::string getProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             unsigned size, const std::string& file) {
    std::string value;
    if (profileSource(section, key, file, value).empty()) value = trim(defaultValue);
    if (size == 0) return {};
    if (value.size() > size - 1) value.resize(size - 1);
    return value;
}

}  // namespace platform
