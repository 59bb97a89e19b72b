// One text value of the registry, where the engine finds its voice database.
#pragma once

#include <string>

#include "platform/registry.h"

namespace tts {

// `path` is the key and the value name joined by '\' (nothing after the last '\'
// means the key's default value). True, with `destination` the value's text, only
// when the value exists and is a plain text value; otherwise `destination` is left
// as it was.
bool readRegistryString(platform::RegistryKey root, const std::string& path, std::string& destination);

}  // namespace tts
