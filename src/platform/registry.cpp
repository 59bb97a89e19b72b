// The registry over REGEDIT4 files. An opened key holds what the files said when it
// was opened, so a value read through it does not change under the reader.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/translation.h"

namespace platform {

namespace {

struct OpenKey {
    RegistryKey root = 0;
    std::string path;
    std::shared_ptr<const std::vector<formats::RegistryFile>> files;
};

std::map<RegistryKey, OpenKey>& openKeys() {
    static std::map<RegistryKey, OpenKey> keys;
    return keys;
}

bool isRoot(RegistryKey key) {
    return key == formats::registryClassesRoot || key == formats::registryCurrentUser || key == formats::registryLocalMachine ||
           key == formats::registryUsers || key == formats::registryCurrentConfig;
}

// What is wrong with a registry file, on standard error, once for each file: a value
// it should have given is otherwise looked for elsewhere without a word.
void tellProblems(const std::string& path, bool read, const formats::RegistryFile& file) {
    static std::set<std::string> told;
    if (!read && told.insert(path).second) {
        std::fprintf(stderr, tr("%s: %s is not read: it cannot be opened, or its first line is not REGEDIT4\n"),
                     programLabel(), path.c_str());
    } else if (read && !file.problems.empty() && told.insert(path).second) {
        for (const std::string& problem : file.problems)
            std::fprintf(stderr, tr("%s: %s, %s (that line is not read)\n"), programLabel(), path.c_str(), problem.c_str());
    }
}

// Every registry file, most personal first, the installation's own last.
std::shared_ptr<const std::vector<formats::RegistryFile>> readRegistryFiles() {
    std::vector<std::string> dirs = settingsDirectories();
    std::string installed = installConfigDirectory();
    bool haveInstalled = false;
    for (const std::string& d : dirs) haveInstalled = haveInstalled || d == installed;
    if (!haveInstalled) dirs.push_back(installed);
    auto files = std::make_shared<std::vector<formats::RegistryFile>>();
    for (const std::string& dir : dirs) {
        std::vector<FindRecord> found;
        findFiles(dir, "*.reg", found);
        for (const FindRecord& f : found) {
            if (f.attributes & (attributeDirectory | attributeSystem)) continue;
            const std::string path = hostPath(dir + "/" + f.pathName());
            std::ifstream in(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            formats::RegistryFile file;
            const bool read = (in.good() || in.eof()) && formats::parseRegistryText(text, file);
            tellProblems(path, read, file);
            if (read) files->push_back(std::move(file));
        }
    }
    return files;
}

}  // namespace

long openRegistryKey(RegistryKey root, const std::string& subKey, RegistryKey& key) {
    key = 0;
    OpenKey open;
    if (isRoot(root)) {
        open.root = root;
        open.path = subKey;
        open.files = readRegistryFiles();
    } else if (auto parent = openKeys().find(root); parent != openKeys().end()) {
        open = parent->second;
        if (!subKey.empty()) open.path += "\\" + subKey;
    } else {
        return registryNotFound;
    }
    bool exists = open.path.empty();
    for (const formats::RegistryFile& file : *open.files) {
        formats::RegistryAnswer answer = formats::findRegistryKey(file, open.root, open.path);
        if (answer == formats::RegistryAnswer::silent) continue;
        exists = answer == formats::RegistryAnswer::present;
        break;
    }
    if (!exists) return registryNotFound;
    static RegistryKey next = 1;
    key = next++;
    openKeys()[key] = std::move(open);
    return registrySuccess;
}

long queryRegistryValue(RegistryKey key, const std::string& valueName, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size) {
    auto open = openKeys().find(key);
    if (open == openKeys().end()) return registryNotFound;
    const formats::RegistryEntry* value = nullptr;
    for (const formats::RegistryFile& file : *open->second.files)
        if (formats::findRegistryValue(file, open->second.root, open->second.path, valueName, &value) != formats::RegistryAnswer::silent)
            break;
    if (!value) return registryNotFound;
    if (type) *type = value->type;
    auto length = static_cast<std::uint32_t>(value->data.size());
    if (data) {
        if (!size || *size < length) {
            if (size) *size = length;
            return registryMoreData;
        }
        std::copy(value->data.begin(), value->data.end(), data);
    }
    if (size) *size = length;
    return registrySuccess;
}

void closeRegistryKey(RegistryKey key) { openKeys().erase(key); }

}  // namespace platform
