// Profile strings: the INI reading that the configuration lookup and the console's
// appearance settings are written against. Read anew on every call.
//
// A bare file name is read in the settings folders in turn, most personal first: a
// key that the user's copy lacks (or a copy that cannot be read) takes its value from
// the next copy, down to the installed one. A key present with an empty value is
// not lacking: some settings mean something when empty. How a file's text is read
// (its encoding, sections, keys) is formats/ini_file's; a file not in code page 1252
// is told once on standard error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "formats/codepage.h"
#include "formats/ini_file.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/translation.h"

namespace platform {

namespace {
std::vector<std::string> copiesOf(const std::string& file) {
    if (file.find_first_of("/\\") != std::string::npos) return {file};
    std::vector<std::string> copies;
    for (const std::string& dir : settingsDirectories()) copies.push_back(dir + pathSeparator + file);
    return copies;
}

void tellEncoding(const std::string& path, const std::string& encoding, std::size_t lacking) {
    static std::set<std::string> told;
    if (!told.insert(path + '\n' + encoding).second) return;
    std::string note = lacking == 1 ? tr("; 1 character that code page 1252 lacks read as '?'")
                     : lacking   ? tr("; %s characters that code page 1252 lacks read as '?'", {std::to_string(lacking)})
                                 : "";
    std::fprintf(stderr, tr("%s: read as %s (the programs write code page 1252)%s\n"), formats::cp1252ToUtf8(path).c_str(),
                 encoding.c_str(), note.c_str());
}

bool lookUp(const std::string& path, const std::string& section, const std::string& key, std::string& value) {
    std::ifstream file(hostPath(path), std::ios::binary);
    if (!file) return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string encoding;
    std::size_t lacking = 0;
    const std::string text = formats::iniText(bytes, encoding, lacking);
    if (!encoding.empty()) tellEncoding(path, encoding, lacking);
    return formats::findIniValue(text, section, key, value);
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
    if (profileSource(section, key, file, value).empty()) value = formats::iniTrimmed(defaultValue);
    unsigned n = static_cast<unsigned>(std::min<std::size_t>(value.size(), size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

std::string getProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             unsigned size, const std::string& file) {
    std::string value;
    if (profileSource(section, key, file, value).empty()) value = formats::iniTrimmed(defaultValue);
    if (size == 0) return {};
    if (value.size() > size - 1) value.resize(size - 1);
    return value;
}

}  // namespace platform
