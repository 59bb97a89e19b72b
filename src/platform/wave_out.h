// Wave output: the one way the core puts PCM samples on a sound device.
//
// A device is opened for one PCM format and takes blocks described by headers.
// Blocks play in the order written; each finished block (played to its end, or
// handed back by waveOutReset) is marked done and posted as MM_WOM_DONE to the
// notification window (wParam = device handle, lParam = header address), from
// whatever thread the device runs on. The caller owns the header and its data
// until that message has been taken.
//
// Which device is used: with the headless console, a virtual-time device that
// captures the blocks (platform/headless/capture.h); otherwise KALIMO_AUDIO decides:
// unset or "sdl" the sound card (SDL2 audio; the wave mapper on Windows), "none" a
// silent device that keeps real time, "file:PATH" every sample played written into
// one WAV file.
// With the headless console "file:PATH" is written in virtual time as well. The file
// is written as each block finishes, so it never waits in memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

// Result codes (the values the player's messages are written for).
constexpr unsigned MMSYSERR_NOERROR = 0;
constexpr unsigned MMSYSERR_ERROR = 1;
constexpr unsigned MMSYSERR_BADDEVICEID = 2;
constexpr unsigned MMSYSERR_ALLOCATED = 4;     // another program holds the device
constexpr unsigned MMSYSERR_INVALHANDLE = 5;
constexpr unsigned MMSYSERR_NODRIVER = 6;      // no sound device can be opened
constexpr unsigned MMSYSERR_NOMEM = 7;
constexpr unsigned MMSYSERR_INVALPARAM = 11;
constexpr unsigned WAVERR_BADFORMAT = 32;
constexpr unsigned WAVERR_STILLPLAYING = 33;   // the block is still in the device's queue
constexpr unsigned WAVERR_UNPREPARED = 34;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormat {
    std::uint16_t formatTag = WAVE_FORMAT_PCM;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    bool operator==(const WaveFormat&) const = default;
};

// Linear PCM, `bits` per sample, block align and byte rate filled in.
WaveFormat pcmFormat(std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample, std::uint16_t channels);

// Header flags.
constexpr std::uint32_t WHDR_DONE = 0x01;
constexpr std::uint32_t WHDR_PREPARED = 0x02;
constexpr std::uint32_t WHDR_BEGINLOOP = 0x04;
constexpr std::uint32_t WHDR_ENDLOOP = 0x08;
constexpr std::uint32_t WHDR_INQUEUE = 0x10;

struct WaveHeader {
    std::uint8_t* data = nullptr;
    std::uint32_t bufferLength = 0;   // bytes to play
    std::uint32_t bytesRecorded = 0;
    std::uintptr_t user = 0;          // the caller's own value
    std::uint32_t flags = 0;
    std::uint32_t loops = 0;          // with BEGINLOOP|ENDLOOP: times to play; infiniteLoops = until reset
};
constexpr std::uint32_t infiniteLoops = 0xFFFFFFFFu;

using WaveOutHandle = std::uintptr_t;   // 0 = none

// Opens the default device. `notify` receives MM_WOM_DONE; 0 = no notification.
unsigned waveOutOpen(WaveOutHandle* device, const WaveFormat& format, WindowHandle notify);
unsigned waveOutPrepareHeader(WaveOutHandle device, WaveHeader* header);
unsigned waveOutWrite(WaveOutHandle device, WaveHeader* header);
// WAVERR_STILLPLAYING while the block is queued; MMSYSERR_INVALHANDLE on a closed device.
unsigned waveOutUnprepareHeader(WaveOutHandle device, WaveHeader* header);
// Stops at once; every queued block is handed back (done, MM_WOM_DONE posted).
unsigned waveOutReset(WaveOutHandle device);
// WAVERR_STILLPLAYING while blocks are queued (the device stays open).
unsigned waveOutClose(WaveOutHandle device);

// Why no sound could reach the sound card in this run: the host's reason, said once
// on stderr when first met; "" when the card opened or was never asked for.
std::string soundCardMissing();
// Writes that line on stderr (again), when there is one to write.
void sayNoSoundCard();

// Forgets every device without notifying anybody (a new test world).
void resetWaveOut();

}  // namespace platform
