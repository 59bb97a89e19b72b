#include "audio/wav_player.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "console/pumps.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/file_reader.h"
#include "platform/platform.h"
#include "platform/sound_log.h"
#include "platform/wave_out.h"

namespace audio {

namespace {
using platform::WaveHeader;

constexpr int openTries = 100;            // 10 s of a busy device
constexpr std::uint16_t openRetryMs = 100;
constexpr int ringFullRounds = 40;        // 2 s
constexpr std::uint16_t ringFullWaitMs = 50;
constexpr unsigned streamWaitMs = 10;
constexpr std::uint64_t utteranceQuietMs = 50;

// The player's state, one object: its switches, the device and the ring. The ring's
// memory is fixed when the player is made; nothing is allocated while sound plays.
struct Player {
    WavSwitches switches;
    platform::WaveOutHandle device = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0, channels = 0;
    std::array<std::array<std::uint8_t, wavBlockSize>, wavRingSize> blocks{};
    std::array<WaveHeader, wavRingSize> headers{};
    int position = 0;   // number (1..4) of the block filled last
    int queued = 0;     // blocks written and not reported done
    bool played = false;               // a block was ever written
    std::uint64_t quietSince = 0;      // when the last queued block came back (tickCount)
    std::array<std::uint8_t, wavBlockSize> fileBuffer{};
    // Speech is cut in a copy, so the caller's image stays as it was.
    std::array<std::uint8_t, wavBlockSize> cutBuffer{};
    bool exitHandlerInstalled = false;
};
std::unique_ptr<Player> current;

// Made on first use for a run that plays without the front-end's start-up.
Player& player() {
    if (!current) current = std::make_unique<Player>();
    return *current;
}

bool mono8() { return player().channels == 1 && player().bits == 8; }
bool keyStops() { return player().switches.wavStopOnKey && console::keyAvailable(); }

void closeAtExit() {
    Player& p = player();
    if (p.device) platform::waveOutClose(p.device);
    p.device = 0;
}

unsigned openWavDevice() {
    Player& p = player();
    if (p.device) return 0;
    platform::WaveFormat format = platform::pcmFormat(p.rate, p.bits, p.channels);
    // Finished blocks come back as messages to the console window, so it must
    // exist before the first block is written; without it nothing ever comes back.
    console::openConsole();
    console::waveDoneHook.handler = &onWavDone;
    console::waveDoneHook.enabled = true;
    if (!p.exitHandlerInstalled) {
        platform::addExitHandler(closeAtExit);
        p.exitHandlerInstalled = true;
    }
    unsigned code = 0;
    for (int attempt = 0; attempt < openTries; ++attempt) {
        code = platform::waveOutOpen(&p.device, format, console::consoleWindow);
        if (code != platform::MMSYSERR_ALLOCATED) break;
        console::sleepPump(openRetryMs);
    }
    if (code) p.device = 0;
    return code;
}

unsigned setWavFormat(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels) {
    Player& p = player();
    if (rate != p.rate || bits != p.bits || channels != p.channels) {
        // Let the sound of the old format finish (which also closes the device);
        // each finished block or key ends the wait.
        while (isWavPlaying()) platform::waitMessage();
        p.rate = rate;
        p.bits = bits;
        p.channels = channels;
    }
    return openWavDevice();
}

bool queueWavBlock(const std::uint8_t* piece, std::uint32_t length) {
    Player& p = player();
    for (int round = 0; p.queued >= wavRingSize && round < ringFullRounds; ++round) {
        console::pumpMessages();
        console::sleepPump(ringFullWaitMs);
    }
    if (p.queued >= wavRingSize) return false;
    ++p.queued;
    p.played = true;
    p.position = p.position % wavRingSize + 1;
    int index = p.position - 1;
    std::uint8_t* block = p.blocks[index].data();
    length = std::min(length, wavBlockSize);
    std::uint32_t submitted = std::max(length, wavMinimumBlock);
    if (length < wavMinimumBlock) {
        // A short piece is padded with silence of its format.
        std::uint8_t silence = p.bits == 8 ? 128 : 0;
        std::memset(block + length, silence, wavMinimumBlock - length);
    }
    if (length) std::memcpy(block, piece, length);
    // Each short piece ends on the silence level.
    if (mono8() && length != wavBlockSize && length > 0) block[length - 1] = 128;
    WaveHeader& header = p.headers[index];
    header = WaveHeader{};
    header.data = block;
    header.bufferLength = submitted;
    header.user = static_cast<std::uintptr_t>(p.position);
    if (platform::waveOutPrepareHeader(p.device, &header) != 0) {
        --p.queued;   // never written, so never reported done
        return false;
    }
    if (platform::waveOutWrite(p.device, &header) != 0) {
        platform::waveOutUnprepareHeader(p.device, &header);
        --p.queued;
        return false;
    }
    return true;
}

const char* unprepareMessage(unsigned code) {
    switch (code) {
    case platform::MMSYSERR_INVALHANDLE: return "Specified device handle is invalid.";
    case platform::MMSYSERR_NODRIVER: return "No device driver is present.";
    case platform::MMSYSERR_NOMEM: return "Unable to allocate or lock memory.";
    case platform::WAVERR_STILLPLAYING: return "The data block pointed to by the pwh parameter is still in queue";
    default: return nullptr;
    }
}

std::uint16_t streamWav(const std::uint8_t* samples, std::uint32_t length, std::uint32_t rate, std::uint16_t bits,
                        std::uint16_t channels, std::uint32_t mark) {
    // Sound already stopped is refused before the device is opened: opening it is a
    // connection to the sound server, and the rest of a stopped utterance would make one
    // for every piece.
    if (wavStoppedSince(mark)) {
        stopWav();
        return 0;
    }
    Player& p = player();
    if (p.switches.wavRapid) rate = static_cast<std::uint32_t>(static_cast<std::uint64_t>(rate) * 3 / 2);
    bool cut = p.switches.wavCutSpeech && channels == 1;
    unsigned code = cut && bits == 16 ? setWavFormat(rate, 8, 1) : setWavFormat(rate, bits, channels);
    if (code) return static_cast<std::uint16_t>(code);
    while (length > 0) {
        // A finished block and a key both come as messages: a wait that a message ends
        // notices either at once, where a sleep between looks would notice it late.
        while (p.queued >= wavRingSize && !wavStoppedSince(mark)) platform::waitMessageTimeout(streamWaitMs);
        if (wavStoppedSince(mark)) {
            stopWav();
            return 0;
        }
        std::uint32_t n = std::min(length, wavBlockSize);
        if (cut) {
            std::memcpy(p.cutBuffer.data(), samples, n);
            queueWavBlock(p.cutBuffer.data(), cutSpeechBlock(p.cutBuffer.data(), n, bits, rate));
        } else {
            queueWavBlock(samples, n);
        }
        samples += n;
        length -= n;
    }
    return 0;
}
}  // namespace

void onWavDone(platform::WindowHandle, platform::WParam, platform::LParam lParam) {
    Player& p = player();
    auto* header = reinterpret_cast<WaveHeader*>(lParam);
    if (!header) return;
    // Only the ring's own headers come back here.
    auto it = std::find_if(p.headers.begin(), p.headers.end(), [&](const WaveHeader& h) { return &h == header; });
    if (it == p.headers.end()) return;
    unsigned code = platform::waveOutUnprepareHeader(p.device, header);
    if (code) {
        if (const char* message = unprepareMessage(code)) std::cout << message << std::flush;
        std::string line;
        std::getline(std::cin, line);
        std::cin.clear();
    }
    if (p.queued > 0 && --p.queued == 0) p.quietSince = platform::tickCount();
}

bool wavUtteranceStart() {
    const Player& p = player();
    if (p.queued > 0) return false;
    return !p.played || platform::tickCount() - p.quietSince >= utteranceQuietMs;
}

bool wavStoppedSince(std::uint32_t mark) { return keyStops() || console::speechStops() != mark; }

bool isWavPlaying() {
    Player& p = player();
    console::pumpMessages();
    if (keyStops() || p.queued == 0) stopWav();
    return p.queued > 0;
}

void stopWav() {
    Player& p = player();
    if (!p.device) return;
    if (p.queued > 0) platform::waveOutReset(p.device);
    // Every block comes back while the handle is still valid; only then is it closed.
    console::pumpMessages();
    if (platform::waveOutClose(p.device) == platform::WAVERR_STILLPLAYING) {
        platform::waveOutReset(p.device);
        console::pumpMessages();
        platform::waveOutClose(p.device);
    }
    console::pumpMessages();
    p.device = 0;
}

std::uint16_t playWavData(const std::uint8_t* samples, std::uint32_t length, std::uint32_t rate, std::uint16_t bits,
                          std::uint16_t channels) {
    if (!samples) length = 0;
    return streamWav(samples, length, rate, bits, channels, console::speechStops());
}

void playWavBuffer(const std::uint8_t* image, std::size_t size) {
    formats::WavImage wav;
    if (!formats::parseWavImage(image, size, wav)) return;
    std::uint32_t mark = console::speechStops();
    platform::logSound("image", std::to_string(wav.dataLength) + " bytes " +
                                    platform::describeFormat(wav.format.samplesPerSecond, wav.format.bitsPerSample,
                                                             wav.format.channels));
    streamWav(wav.samples, wav.dataLength, wav.format.samplesPerSecond, wav.format.bitsPerSample, wav.format.channels,
              mark);
}

int playWavFile(const std::string& fileName) {
    std::uint32_t mark = console::speechStops();
    if (keyStops()) return 0;
    std::FILE* file = std::fopen(platform::hostPath(fileName).c_str(), "rb");
    if (!file) return -1;
    int result = 0;
    platform::FileReader reader(file);
    formats::WavFileLayout layout;
    if (!formats::readWavFileHeader(reader, layout)) {
        result = -1;
    } else {
        platform::logSound("file", fileName);
        const formats::WavFormat& f = layout.format;
        std::uint32_t remaining = layout.dataLength;
        while (remaining > 0) {
            std::uint32_t piece = wavPieceSize(remaining);
            remaining -= piece;
            std::size_t got = std::fread(player().fileBuffer.data(), 1, piece, file);
            if (got == 0) {
                result = -1;
                break;
            }
            if (std::uint16_t code = streamWav(player().fileBuffer.data(), static_cast<std::uint32_t>(got),
                                               f.samplesPerSecond, f.bitsPerSample, f.channels, mark)) {
                result = code;
                break;
            }
            if (wavStoppedSince(mark)) break;
            // The file ends before its data does: what was there plays, the rest is missing.
            if (got < piece) {
                result = -1;
                break;
            }
        }
    }
    std::fclose(file);
    while (isWavPlaying()) platform::waitMessage();
    return result;
}

WavSwitches& wavSwitches() { return player().switches; }

void startUpWavPlayer() { current = std::make_unique<Player>(); }

void resetWavPlayer() {
    platform::resetWaveOut();
    startUpWavPlayer();
}

int wavQueuedBlocks() { return player().queued; }
bool wavDeviceOpen() { return player().device != 0; }

std::uint32_t wavPieceSize(std::uint32_t remaining) {
    constexpr std::uint32_t block = 65534, minimum = 256;
    if (remaining > block && remaining < block + minimum) return block - minimum;
    return std::min(remaining, block);
}

}  // namespace audio
