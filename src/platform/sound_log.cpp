#include "platform/sound_log.h"

#include <cstdio>
#include <cstdlib>

#include "formats/codepage.h"
#include "platform/platform.h"

namespace platform {

std::string describeFormat(std::uint32_t samplesPerSecond, std::uint16_t bits, std::uint16_t channels) {
    return std::to_string(samplesPerSecond) + " Hz " + std::to_string(bits) + " bit " + std::to_string(channels) +
           " ch";
}

std::string describeFormat(const WaveFormat& format) {
    return describeFormat(format.samplesPerSecond, format.bitsPerSample, format.channels);
}

void logSound(const char* kind, const std::string& what) {
    const char* path = std::getenv("KALIMO_SOUND_LOG");
    if (!path || !*path) return;
    // Opened per line: several programs may share one log, and a crash loses nothing.
    std::FILE* log = std::fopen(path, "ab");
    if (!log) return;
    std::string text = formats::isValidUtf8(what) ? what : formats::cp1252ToUtf8(what);
    std::fprintf(log, "%llu %s %s\n", static_cast<unsigned long long>(tickCount()), kind, text.c_str());
    std::fclose(log);
}

}  // namespace platform
