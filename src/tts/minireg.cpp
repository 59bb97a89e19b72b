#include "tts/minireg.h"

#include <vector>

namespace tts {

bool readRegistryString(platform::RegistryKey root, const std::string& path, std::string& destination) {
    std::size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return false;
    platform::RegistryKey key = 0;
    if (platform::openRegistryKey(root, path.substr(0, slash), key) != platform::registrySuccess) return false;
    std::string valueName = path.substr(slash + 1);
    std::uint32_t type = formats::registryNone, size = 0;
    bool ok = platform::queryRegistryValue(key, valueName, &type, nullptr, &size) == platform::registrySuccess;
    std::vector<std::uint8_t> buffer(size);
    ok = ok && platform::queryRegistryValue(key, valueName, &type, buffer.data(), &size) == platform::registrySuccess &&
         type == formats::registryString;
    platform::closeRegistryKey(key);
    if (!ok) return false;
    // The stored size counts the terminating zero; a value stored without one keeps
    // all its bytes.
    std::size_t length = size > 0 && buffer[size - 1] == 0 ? size - 1 : size;
    destination.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}

}  // namespace tts
