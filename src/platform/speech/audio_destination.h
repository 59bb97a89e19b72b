// Where an in-process speech engine's samples go: the program's own wave-out device
// (so the headless world captures them and a reset silences them at once) or a WAV
// file. Used on the program's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform::speech {

class AudioDestination {
public:
    virtual ~AudioDestination() = default;
    // Engine samples (16-bit mono at the engine's rate); false when they cannot go out.
    virtual bool write(const std::int16_t* samples, std::size_t count) = 0;
    // Everything written and not yet heard is dropped at once.
    virtual void reset() = 0;
    // True while written samples are still sounding.
    virtual bool playing() = 0;
    // The owner's window got MM_WOM_DONE (wParam, lParam as posted).
    virtual void blockDone(WParam, LParam) {}
    virtual void flush() {}
};

// The wave-out device, opened at the first samples and kept until the destination
// ends (the server closes) or is reset (a stop), so that later texts start without
// opening it again.
// Finished blocks are posted to `notify` as MM_WOM_DONE, for blockDone.
std::unique_ptr<AudioDestination> makeDeviceDestination(WindowHandle notify);
// A RIFF WAV file at the engine's rate, complete after every write; null when it
// cannot be created.
std::unique_ptr<AudioDestination> makeFileDestination(const std::string& path);

}  // namespace platform::speech
