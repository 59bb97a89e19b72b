#include "settings/config.h"

#include <cctype>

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
    return platform::getProfileString(section, key, "", platform::wholeValue, file);
}

// A path that names its place on its own: from a root, a drive, or a share.
bool isAbsolute(const std::string& path) {
    if (!path.empty() && isSeparator(path[0])) return true;
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// `relative` taken from `base`, its "." and ".." steps walked, so the result reads as a
// plain folder; a trailing separator stays, as the directory text is used as written.
std::string joined(std::string base, const std::string& relative) {
    std::size_t from = 0;
    while (from <= relative.size()) {
        std::size_t end = from;
        while (end < relative.size() && !isSeparator(relative[end])) ++end;
        std::string step = relative.substr(from, end - from);
        if (step == "..") {
            std::size_t cut = base.find_last_of("/\\");
            if (cut != std::string::npos && base.substr(cut + 1) != "..") base.erase(cut);
            else base += separator + step;
        } else if (!step.empty() && step != ".") {
            base += separator + step;
        }
        from = end + 1;
    }
    if (!relative.empty() && isSeparator(relative.back())) base += separator;   // kept as written
    return base;
}

// A relative program directory is taken from the program's own folder, so that an
// installation that is copied or moved whole still finds its data.
std::string programDirectory(const std::string& file) {
    std::string dir = profileValue(defaultSection, programDirectoryKey, file);
    if (dir.empty() || dir[0] == '@') {
        captureStartDirectory();
        return startDir;
    }
    if (!isAbsolute(dir)) return joined(platform::programDirectory(), dir);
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

std::vector<std::string> configCopies() {
    std::string file = profileFile();
    if (file != configFileName) return {file};
    std::vector<std::string> copies;
    for (const std::string& dir : platform::settingsDirectories())
        if (platform::fileExists(dir + separator + configFileName)) copies.push_back(dir + separator + configFileName);
    return copies;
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
