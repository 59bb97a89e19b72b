// What a wave-out device implements. The common layer (wave_out.cpp) keeps the
// handles and the header flags and turns each finished block into MM_WOM_DONE; a
// device only plays blocks in order and reports each one back through `finished`.
//
// `finished` may be called from any thread (an audio callback, a pacing thread, the
// virtual clock), but never while the caller of write/reset/close holds a lock the
// device needs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/wave_out.h"

namespace platform::audio {

class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    // 0, or the code that refuses the opening.
    virtual unsigned open(const WaveFormat& format) = 0;
    virtual void write(WaveHeader* header) = 0;
    // Stops at once: every block still held goes back through `finished`, in order.
    virtual void reset() = 0;
    virtual bool idle() = 0;   // nothing held
    virtual void close() = 0;
    // Why the last opening was refused, in the host's words ("" when it gives none).
    virtual std::string failure() const { return {}; }

    void setFinished(std::function<void(WaveHeader*)> finished) { finished_ = std::move(finished); }

protected:
    void finished(WaveHeader* header) {
        if (finished_) finished_(header);
    }
    std::function<void(WaveHeader*)> finished_;
};

class WavFileSink;

// The sound card: SDL2 audio on POSIX, the wave mapper (waveOut) on Windows.
std::unique_ptr<WaveDevice> makeSoundCardDevice();
// A device that keeps time without a sound card: each block finishes after its
// duration, in virtual time (the headless world, which also captures the blocks)
// or in real time. Samples go to `file` when it is given.
std::unique_ptr<WaveDevice> makeClockDevice(bool virtualTime, bool capture, std::shared_ptr<WavFileSink> file);

// Bytes of a block that the device plays: whole frames only.
inline std::uint32_t wholeFrames(std::uint32_t length, const WaveFormat& format) {
    return format.blockAlign ? length - length % format.blockAlign : length;
}
inline bool loops(const WaveHeader& header) {
    return (header.flags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
}

}  // namespace platform::audio
