#include "tts/text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "formats/text_case.h"
#include "formats/codepage.h"
#include "platform/directory.h"

namespace tts {

char upperChar(char c) { return static_cast<char>(formats::upperCp1252(static_cast<std::uint8_t>(c))); }

char lowerChar(char c) { return static_cast<char>(formats::lowerCp1252(static_cast<std::uint8_t>(c))); }

std::string upperText(std::string text) {
    for (char& c : text) c = upperChar(c);
    return text;
}

std::string lowerText(std::string text) {
    for (char& c : text) c = lowerChar(c);
    return text;
}

std::string trimText(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

std::string fromUtf8(const char* utf8) { return formats::utf8ToCp1252(utf8); }

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool readTextFile(const std::string& fileName, std::string& text) {
    text.clear();
    if (fileName.empty()) return false;
    std::FILE* file = std::fopen(platform::hostPath(fileName).c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

bool readTextLines(const std::string& fileName, std::vector<std::string>& lines) {
    std::string text;
    bool read = readTextFile(fileName, text);
    lines = read ? splitLines(text) : std::vector<std::string>{};
    return read;
}

bool readInteger(const std::string& text, int& value) {
    std::string t = trimText(text);
    if (t.empty()) return false;
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    errno = 0;
    long v = std::strtol(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace tts
