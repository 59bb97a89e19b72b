// What the headless world's wave device sounded: every opening of the device and
// every block written, with its virtual start time and how it ended. Tests read it
// to see what the program played; it holds the samples exactly as submitted.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wave_out.h"

namespace platform::audio {

struct CapturedSession {
    unsigned id = 0;              // one per opening of the device
    WaveFormat format;
    std::uint64_t openedAt = 0;   // virtual ms
    std::int64_t closedAt = -1;   // virtual ms, -1 while open
};

struct CapturedBlock {
    unsigned session = 0;
    WaveFormat format;
    std::vector<std::uint8_t> bytes;   // as submitted (one pass of a looping block)
    bool looping = false;
    std::uint64_t startUs = 0;         // when it began (or will begin) to sound, virtual microseconds
    std::uint64_t endUs = 0;           // when it ends if nobody stops it (looping: never, UINT64_MAX)
    std::int64_t stoppedAt = -1;       // virtual ms of the reset that cut it, -1 when it played whole
    std::uint64_t playedBytes = 0;     // bytes that sounded (all of them when it played whole)

    std::uint64_t start() const { return startUs / 1000; }   // virtual ms
    bool finished() const { return stoppedAt < 0 && playedBytes >= bytes.size() && !looping; }
};

const std::vector<CapturedSession>& capturedSessions();
const std::vector<CapturedBlock>& capturedBlocks();
void clearCapture();

// The next `count` openings of the headless device fail with `code` (a busy device
// is MMSYSERR_ALLOCATED, a missing one MMSYSERR_NODRIVER); count -1 = all of them.
void failOpenings(unsigned code, int count);

namespace detail {
std::vector<CapturedSession>& sessions();
std::vector<CapturedBlock>& blocks();
// The failure the next opening gives (0 = none); counts it down.
unsigned takeOpeningFailure();
// Changes whenever the capture is cleared, so a device never updates a stale entry.
std::uint64_t epoch();
}  // namespace detail

}  // namespace platform::audio
