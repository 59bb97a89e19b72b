#include "settings/config.h"

#include "platform/platform.h"
#include "settings/start_directory.h"

namespace settings {

namespace {
constexpr char separator = platform::pathSeparator;

bool isSeparator(char c) { return c == separator || c == '\\'; }

std::string windowsDirectoryWithSeparator() {
    std::string dir = platform::windowsDirectory();
    if (dir.empty() || dir.back() != separator) dir += separator;
    return dir;
}

// The file argument of every profile call: the bare name means the Windows directory.
std::string profileFile() {
    if (platform::fileExists(windowsDirectoryWithSeparator() + configFileName)) return configFileName;
    captureStartDirectory();
    return startDir + separator + configFileName;
}

std::string profileValue(const std::string& section, const std::string& key, const std::string& file) {
    return platform::getProfileString(section, key, "", configValueBuffer, file);
}

std::string programDirectory(const std::string& file) {
    std::string dir = profileValue(defaultSection, programDirectoryKey, file);
    if (dir.empty() || dir[0] == '@') {
        captureStartDirectory();
        return startDir;
    }
    return dir;
}
}  // namespace

std::string nativePath(std::string path) {
    // The other host's separator, as files written on one host for the other have it.
    constexpr char foreign = separator == '/' ? '\\' : '/';
    for (char& c : path)
        if (c == foreign) c = separator;
    return path;
}

std::string configFilePath() {
    std::string file = profileFile();
    return file == configFileName ? windowsDirectoryWithSeparator() + configFileName : file;
}

std::string configValueSource(const std::string& section, const std::string& key) {
    std::string value;
    return platform::profileSource(section.empty() ? defaultSection : section, key, profileFile(), value);
}

namespace {
std::string expandIn(std::string value, const std::string& file) {
    // Markers are looked for only in the value's own text: `from` is where the text
    // not yet scanned begins.
    std::size_t from = 0;
    while (!value.empty()) {
        std::size_t at;
        if (from == 0 && value[0] == '@') {
            at = 0;
        } else {
            at = std::string::npos;
            for (std::size_t i = from; i + 1 < value.size(); ++i)
                if (value[i] == '@' && isSeparator(value[i + 1])) {
                    at = i;
                    break;
                }
            if (at == std::string::npos) break;
        }
        std::string dir = programDirectory(file);
        value.replace(at, 1, dir);
        from = at + dir.size();
    }
    return nativePath(value);
}
}  // namespace

std::string readConfig(const std::string& section, const std::string& key) {
    std::string file = profileFile();
    return expandIn(profileValue(section.empty() ? defaultSection : section, key, file), file);
}

std::string expandMarkers(std::string value) { return expandIn(std::move(value), profileFile()); }

}  // namespace settings
