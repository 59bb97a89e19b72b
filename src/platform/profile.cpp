// Profile strings: the INI reading that the configuration lookup and the console's
// appearance settings are written against. Read anew on every call.
//
// A bare file name is read in the settings folders in turn, most personal first: a
// key that the user's copy lacks (or a copy that cannot be read) takes its value from
// the next copy, down to the installed one. A key present with an empty value is
// not lacking: some settings mean something when empty.
#include <algorithm>
#include <cstring>
#include <fstream>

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

bool lookUp(const std::string& path, const std::string& section, const std::string& key, std::string& value) {
    std::ifstream in(hostPath(path), std::ios::binary);
    if (!in) return false;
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
    std::string buffer(size ? size : 1, '\0');
    unsigned n = getPrivateProfileString(section, key, defaultValue, buffer.data(), size, file);
    buffer.resize(n);
    return buffer;
}

}  // namespace platform
