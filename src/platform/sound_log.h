// KALIMO_SOUND_LOG=FILE: one line appended per sound started, so a test or a user
// debugging a voice can see what sounded and when:
//
//   <ms> <kind> <what>
//
// ms is the time since start-up (virtual with the headless console); kind is
// `file`, `image`, `tone`, `beep` or `server`; what is the file name, or the byte
// count and format ("512 bytes 11025 Hz 8 bit 1 ch").
#pragma once

#include <string>

#include "platform/wave_out.h"

namespace platform {

void logSound(const char* kind, const std::string& what);
// "11025 Hz 8 bit 1 ch"
std::string describeFormat(const WaveFormat& format);
std::string describeFormat(std::uint32_t samplesPerSecond, std::uint16_t bits, std::uint16_t channels);

}  // namespace platform
