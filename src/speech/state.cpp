#include "speech/state.h"

#include "platform/platform.h"

namespace speech {

bool serverActive = false;
int serverType = 4;
bool waitPending = true;
bool speechStopped = false;
bool echoTyped = true;
std::string soundDir;
std::string lettersDir;
std::string startDir;

namespace {
bool captured = false;
}

void setStartDirectory(const std::string& directory) {
    startDir = directory;
    if (!startDir.empty() && (startDir.back() == platform::pathSeparator || startDir.back() == '\\'))
        startDir.pop_back();
    captured = true;
}

void captureStartDirectory() {
    if (!captured) setStartDirectory(platform::currentDirectory());
}

bool startDirectoryCaptured() { return captured; }

}  // namespace speech
