// What the headless world's wave device sounded: the openings of the device and the
// blocks written, with their virtual start times and how they ended. Tests read it
// to see what the program played; it holds the samples exactly as submitted.
//
// How much is kept depends on who can read it. A test world (resetWorld) keeps the
// recent openings and blocks (`recentCaptures` of each, at least), so a long test
// does not hold all its sound in memory; a test that reads back everything asks for
// it with keepCapture(CaptureKeep::everything). A program run headless on its own (a
// key script, `kalimo speak -w`) has nobody to read it and keeps nothing, so its
// samples go from the player straight to the file.
#pragma once

#include <cstddef>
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

constexpr std::size_t recentCaptures = 8;
enum class CaptureKeep { nothing, recent, everything };

// Oldest first. Session ids count the openings since the last clearCapture, from 1,
// also when the oldest have been dropped.
const std::vector<CapturedSession>& capturedSessions();
const std::vector<CapturedBlock>& capturedBlocks();
void clearCapture();
// What is kept from now on.
void keepCapture(CaptureKeep keep);

// The next `count` openings of the headless device fail with `code` (a busy device
// is MMSYSERR_ALLOCATED, a missing one MMSYSERR_NODRIVER); count -1 = all of them.
void failOpenings(unsigned code, int count);

namespace detail {
bool capturing();   // anything is kept
// Entries are named by serial numbers that never repeat, so a device never updates an
// entry that was cleared or dropped in the meantime: lookups then give nullptr.
std::uint64_t openSession(const WaveFormat& format, std::uint64_t openedAt);
CapturedSession* session(std::uint64_t serial);
std::uint64_t addBlock(CapturedBlock block);
CapturedBlock* block(std::uint64_t serial);
// The failure the next opening gives (0 = none); counts it down.
unsigned takeOpeningFailure();
}  // namespace detail

}  // namespace platform::audio
