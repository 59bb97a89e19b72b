// The WAV player: the single way the system makes sound of its own. It streams
// RIFF WAV files and in-memory images to the wave device through a ring of four
// 65534-byte blocks, and every wait in it pumps the console's messages, which is
// how finished blocks come back (the console hands MM_WOM_DONE to onWavDone).
//
// A key waiting in the console's queue stops playback (while wavStopOnKey is set)
// and stays queued for the next reader. The device is opened by the first sound,
// reopened when the format changes, and closed once the ring has drained and
// somebody checks, so other programs can use it between sounds. Opening it opens
// the console window first, since that window is where finished blocks come back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/cut_speech.h"
#include "formats/riff.h"
#include "platform/types.h"

namespace audio {

constexpr std::uint32_t wavBlockSize = 65534;
constexpr int wavRingSize = 4;
constexpr std::uint32_t wavMinimumBlock = 256;

// The player's switches. They are part of the player's one object, so a new player
// (startUpWavPlayer) has them at these start values.
struct WavSwitches {
    // A waiting key stops playback (the SAPI 4 voices consult it too).
    bool wavStopOnKey = true;
    // Play at 1.5 times the stored rate.
    bool wavRapid = false;
    // Reduce mono sound to 8 bits and drop every other pitch period.
    bool wavCutSpeech = false;
};
// The switches of the player in use: set at speech start-up from the speed's
// settings; saved and restored around sounds that must keep their shape.
WavSwitches& wavSwitches();

// Start-up: a new player, its switches at their start values, no device, nothing
// queued. The speech front-end's start-up makes one, so every run and every test world
// begins with it. A device the old player held is the platform's to forget.
void startUpWavPlayer();

// Plays a file to its end or until a key stops it, then waits for the device to
// drain. 0 when played, stopped by a key or empty; -1 when the file cannot be
// opened or read as a WAV (what was queued still plays); else the device's code.
// `fileName` is a core path (code page 1252).
int playWavFile(const std::string& fileName);
// Queues an in-memory image's samples and returns once the last block is queued;
// the image may be reused at once. Nothing plays when it is not a WAV.
void playWavBuffer(const std::uint8_t* image, std::size_t size);
inline void playWavBuffer(const std::vector<std::uint8_t>& image) { playWavBuffer(image.data(), image.size()); }
// Streams raw PCM. 0 when all was queued or a key stopped it, else the code of
// opening the device.
std::uint16_t playWavData(const std::uint8_t* samples, std::uint32_t length, std::uint32_t samplesPerSecond,
                          std::uint16_t bits, std::uint16_t channels);
// Pumps messages; stops on a waiting key; closes the device once nothing is
// queued. True while blocks are queued.
bool isWavPlaying();
// Stops at once and closes the device.
void stopWav();

// Whether speech begun when console::speechStops() gave `mark` has been stopped: a
// key is queued and keys stop sound (wavStopOnKey), or all sound was stopped since
// (Ctrl alone, the program's own stop). The player asks it between blocks, and every
// voice that makes its sound in pieces asks it between them, so all stop alike.
bool wavStoppedSince(std::uint32_t mark);

// Whether sound begun now starts an utterance: nothing is queued and nothing has been
// heard for 50 ms (or ever), as against the next word of one still going, which
// follows the last at once.
bool wavUtteranceStart();

// The console window's MM_WOM_DONE handler (installed in waveDoneHook).
void onWavDone(platform::WindowHandle window, platform::WParam wParam, platform::LParam lParam);

// Every wave device forgotten (an output file closed) and a new player: the end of
// a run that wrote its sound to a file, and a test that put in a backend of its own.
void resetWavPlayer();

// For tests: blocks written and not yet reported done; whether the device is open.
int wavQueuedBlocks();
bool wavDeviceOpen();

// The size of the next piece a file is played in: at most one ring block, and the
// last of several pieces never shorter than 256 bytes.
std::uint32_t wavPieceSize(std::uint32_t remaining);

}  // namespace audio
