// The looping tone service (the braille keyboard's announcement tones). The
// headless world captures what would sound; a device-backed service replaces the
// default once the audio output exists.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class SoundLoopService {
public:
    virtual ~SoundLoopService() = default;
    virtual void play(const std::vector<std::uint8_t>& wavImage) = 0;
    virtual void stop() = 0;
};

SoundLoopService& soundLoopService();
void installSoundLoopService(SoundLoopService* service);   // null = the default (silent)

}  // namespace platform
