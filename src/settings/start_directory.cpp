#include "settings/start_directory.h"

#include "platform/platform.h"

namespace settings {

std::string startDir;

namespace {
bool captured = false;
}

void setStartDirectory(const std::string& directory) {
    startDir = directory;
    if (!startDir.empty() && (startDir.back() == '/' || startDir.back() == '\\'))
        startDir.pop_back();
    captured = true;
}

void captureStartDirectory() {
    if (!captured) setStartDirectory(platform::startingDirectory());
}

}  // namespace settings
