// Wave output: handles, header flags and the MM_WOM_DONE notices, over the device
// chosen for this run (see wave_out.h).
#include "platform/wave_out.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/headless/capture.h"
#include "platform/audio/device.h"
#include "platform/audio/tone_service.h"
#include "platform/audio/wav_file_sink.h"
#include "platform/headless/world.h"
#include "platform/platform.h"
#include "platform/translation.h"

namespace platform {

namespace {
struct OpenDevice {
    std::unique_ptr<audio::WaveDevice> device;
    WaveFormat format;
};

// Guards the header flags, which the devices change from their own threads.
std::mutex flagsMutex;
// Opened and closed on the program's thread only.
std::map<WaveOutHandle, OpenDevice> devices;
WaveOutHandle nextHandle = 0x5A00;

// The looping tone plays on this device too, so a program that links the player
// gets it installed before its first tone.
[[maybe_unused]] const bool toneServiceInstalled = (audio::installToneService(), true);

// Whether the sound card opened in this run, and why not when it did not.
bool cardOpened = false;
std::string cardFailure;

// A program whose only output is sound must not go silent without a word: once.
void noSoundCard(const std::string& why) {
    if (cardOpened || !cardFailure.empty()) return;
    cardFailure = why.empty() ? "the host gives no reason" : why;
    sayNoSoundCard();
}

bool headlessConsole() {
    const char* name = backendName();
    return std::string(name) == "headless" || headless::active();
}

std::unique_ptr<audio::WaveDevice> chooseDevice(bool& card) {
    card = false;
    const char* value = std::getenv("KALIMO_AUDIO");
    std::string setting = value ? value : "";
    std::shared_ptr<audio::WavFileSink> file;
    if (setting.rfind("file:", 0) == 0 && setting.size() > 5) file = audio::fileSinkFor(setting.substr(5));
    if (headlessConsole()) return audio::makeClockDevice(true, true, file);
    if (file) return audio::makeClockDevice(false, false, file);
    if (setting.empty() || setting == "sdl") {
        if (auto device = audio::makeSoundCardDevice()) {
            card = true;
            return device;
        }
        noSoundCard("the sound module cannot be loaded");
        return audio::makeClockDevice(false, false, nullptr);   // silence in real time
    }
    if (setting != "none") {
        static bool warned = false;
        if (!warned) std::fprintf(stderr, tr("KALIMO_AUDIO=%s: expected sdl, none or file:PATH; playing nothing\n"), value);
        warned = true;
    }
    return audio::makeClockDevice(false, false, nullptr);
}

audio::WaveDevice* find(WaveOutHandle handle) {
    auto it = devices.find(handle);
    return it == devices.end() ? nullptr : it->second.device.get();
}

bool usable(const WaveFormat& f) {
    return f.formatTag == WAVE_FORMAT_PCM && f.channels >= 1 && f.channels <= 8 &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSecond >= 1 &&
           f.samplesPerSecond <= 768000 && f.blockAlign == f.channels * (f.bitsPerSample / 8) &&
           f.bytesPerSecond == f.blockAlign * f.samplesPerSecond;
}
}  // namespace

WaveFormat pcmFormat(std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample, std::uint16_t channels) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSecond = samplesPerSecond;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = static_cast<std::uint16_t>((bitsPerSample / 8) * channels);
    f.bytesPerSecond = static_cast<std::uint32_t>(f.blockAlign) * samplesPerSecond;
    return f;
}

unsigned waveOutOpen(WaveOutHandle* device, const WaveFormat& format, WindowHandle notify) {
    if (!device) return MMSYSERR_INVALPARAM;
    *device = 0;
    if (!usable(format)) return WAVERR_BADFORMAT;
    bool card = false;
    auto d = chooseDevice(card);
    WaveOutHandle handle = nextHandle++;
    d->setFinished([handle, notify](WaveHeader* header) {
        {
            std::lock_guard<std::mutex> lock(flagsMutex);
            header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
        }
        if (notify) postMessage(notify, MM_WOM_DONE, static_cast<WParam>(handle), reinterpret_cast<LParam>(header));
    });
    if (unsigned code = d->open(format)) {
        if (card && code == MMSYSERR_NODRIVER) noSoundCard(d->failure());
        return code;
    }
    if (card) cardOpened = true;
    devices[handle] = OpenDevice{std::move(d), format};
    *device = handle;
    return MMSYSERR_NOERROR;
}

unsigned waveOutPrepareHeader(WaveOutHandle device, WaveHeader* header) {
    if (!find(device)) return MMSYSERR_INVALHANDLE;
    if (!header || !header->data) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(flagsMutex);
    header->flags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

unsigned waveOutWrite(WaveOutHandle device, WaveHeader* header) {
    audio::WaveDevice* d = find(device);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (!header) return MMSYSERR_INVALPARAM;
    {
        std::lock_guard<std::mutex> lock(flagsMutex);
        if (!(header->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    }
    d->write(header);
    return MMSYSERR_NOERROR;
}

unsigned waveOutUnprepareHeader(WaveOutHandle device, WaveHeader* header) {
    if (!find(device)) return MMSYSERR_INVALHANDLE;
    if (!header) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(flagsMutex);
    if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->flags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

unsigned waveOutReset(WaveOutHandle device) {
    audio::WaveDevice* d = find(device);
    if (!d) return MMSYSERR_INVALHANDLE;
    d->reset();
    return MMSYSERR_NOERROR;
}

unsigned waveOutClose(WaveOutHandle device) {
    auto it = devices.find(device);
    if (it == devices.end()) return MMSYSERR_INVALHANDLE;
    if (!it->second.device->idle()) return WAVERR_STILLPLAYING;
    it->second.device->close();
    devices.erase(it);
    return MMSYSERR_NOERROR;
}

std::string soundCardMissing() { return cardOpened ? std::string() : cardFailure; }

void sayNoSoundCard() {
    const std::string why = soundCardMissing();
    if (!why.empty())
        std::fprintf(stderr, tr("%s: no sound device can be opened (%s); nothing is heard\n"), programLabel(), why.c_str());
}

void resetWaveOut() {
    for (auto& [handle, open] : devices) open.device->close();
    devices.clear();
    audio::closeFileSink();
    audio::clearCapture();
}

}  // namespace platform
