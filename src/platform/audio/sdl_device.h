// The sound card through SDL2 audio, and what its callback saw (for the stop
// latency benchmark: when the last period with samples was handed over).
#pragma once

#include <cstdint>

namespace platform::audio {

struct SdlPlaybackStats {
    std::uint64_t callbacks = 0;      // since the device was opened
    std::int64_t lastDataNs = -1;     // steady clock: end of the last callback that carried samples
    std::int64_t lastCallbackNs = -1;
    int periodSamples = 0;            // frames per callback
    std::uint32_t rate = 0;           // of the device as opened
};
// The figures of the device opened last.
SdlPlaybackStats sdlPlaybackStats();

// Frames per callback for a rate: about 8 ms, 64 to 256, so a stop is heard within
// one short period.
int sdlPeriodFor(std::uint32_t rate);

}  // namespace platform::audio
