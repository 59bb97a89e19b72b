// The sound card through SDL2 audio (PipeWire, PulseAudio or ALSA underneath).
// The audio subsystem is started on its own, whatever the console backend is.
//
// The callback copies queued blocks into the device's period and gives a block
// back two periods after its last sample was handed over, by when it has been
// heard; a reset empties the queue under the device lock, so nothing more is
// handed over once it returns.
#include "platform/audio/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/device.h"

namespace platform::audio {

namespace {
std::mutex initMutex;
bool audioStarted = false;
// A missing device is not asked for again at every sound: the libraries underneath
// print their complaints on every try. A card plugged in is found 10 s later at most.
constexpr auto noDeviceMemory = std::chrono::seconds(10);
std::chrono::steady_clock::time_point noDeviceUntil;
std::string noDeviceReason;   // the host's words when the device was last missed

bool rememberedMissing() {
    std::lock_guard<std::mutex> lock(initMutex);
    return std::chrono::steady_clock::now() < noDeviceUntil;
}
void rememberMissing() {
    const char* error = SDL_GetError();
    std::lock_guard<std::mutex> lock(initMutex);
    noDeviceUntil = std::chrono::steady_clock::now() + noDeviceMemory;
    noDeviceReason = error ? error : "";
}

std::mutex statsMutex;
SdlPlaybackStats lastStats;

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool startAudio() {
    std::lock_guard<std::mutex> lock(initMutex);
    if (audioStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioStarted = true;
    return true;
}

bool saysBusy(const char* error) {
    std::string e = error ? error : "";
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e.find("busy") != std::string::npos;
}

class SdlDevice : public WaveDevice {
public:
    ~SdlDevice() override { close(); }

    unsigned open(const WaveFormat& format) override {
        if (rememberedMissing()) return MMSYSERR_NODRIVER;
        if (!startAudio()) {
            rememberMissing();
            return MMSYSERR_NODRIVER;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(format.samplesPerSecond);
        want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = static_cast<Uint16>(sdlPeriodFor(format.samplesPerSecond));
        want.callback = &SdlDevice::callback;
        want.userdata = this;
        format_ = format;
        // No changes allowed: SDL converts to whatever the hardware takes.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id_ == 0) {
            if (saysBusy(SDL_GetError())) return MMSYSERR_ALLOCATED;
            rememberMissing();
            return MMSYSERR_NODRIVER;
        }
        silence_ = have.silence;
        {
            std::lock_guard<std::mutex> lock(statsMutex);
            lastStats = SdlPlaybackStats{};
            lastStats.periodSamples = have.samples;
            lastStats.rate = static_cast<std::uint32_t>(have.freq);
        }
        SDL_PauseAudioDevice(id_, 0);
        return MMSYSERR_NOERROR;
    }

    std::string failure() const override {
        std::lock_guard<std::mutex> lock(initMutex);
        return noDeviceReason;
    }

    void write(WaveHeader* header) override {
        Playing p{header, 0, wholeFrames(header->bufferLength, format_), 1};
        if (loops(*header)) p.passesLeft = header->loops == infiniteLoops ? infiniteLoops : std::max<std::uint32_t>(1, header->loops);
        SDL_LockAudioDevice(id_);
        if (p.length == 0 && p.passesLeft != infiniteLoops)
            draining_.push_back({header, callbacks_ + 2});
        else
            queue_.push_back(p);
        SDL_UnlockAudioDevice(id_);
    }

    void reset() override {
        std::vector<WaveHeader*> back;
        SDL_LockAudioDevice(id_);
        for (auto& d : draining_) back.push_back(d.header);
        for (auto& p : queue_) back.push_back(p.header);
        draining_.clear();
        queue_.clear();
        SDL_UnlockAudioDevice(id_);
        for (WaveHeader* h : back) finished(h);
    }

    bool idle() override {
        SDL_LockAudioDevice(id_);
        bool empty = queue_.empty() && draining_.empty();
        SDL_UnlockAudioDevice(id_);
        return empty;
    }

    void close() override {
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);
        id_ = 0;
    }

private:
    struct Playing {
        WaveHeader* header;
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t passesLeft;
    };
    struct Draining {
        WaveHeader* header;
        std::uint64_t atCallback;
    };

    static void callback(void* user, Uint8* stream, int len) { static_cast<SdlDevice*>(user)->fill(stream, len); }

    void fill(Uint8* stream, int len) {
        ++callbacks_;
        while (!draining_.empty() && draining_.front().atCallback <= callbacks_) {
            finished(draining_.front().header);
            draining_.pop_front();
        }
        int pos = 0;
        while (pos < len && !queue_.empty()) {
            Playing& p = queue_.front();
            if (p.length == 0) {   // an empty endless loop: silence until reset
                break;
            }
            int n = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(len - pos), p.length - p.offset));
            std::memcpy(stream + pos, p.header->data + p.offset, static_cast<std::size_t>(n));
            pos += n;
            p.offset += static_cast<std::uint32_t>(n);
            if (p.offset < p.length) continue;
            if (p.passesLeft == infiniteLoops || p.passesLeft > 1) {
                if (p.passesLeft != infiniteLoops) --p.passesLeft;
                p.offset = 0;
                continue;
            }
            draining_.push_back({p.header, callbacks_ + 2});
            queue_.pop_front();
        }
        if (pos < len) std::memset(stream + pos, silence_, static_cast<std::size_t>(len - pos));
        std::int64_t t = steadyNs();
        std::lock_guard<std::mutex> lock(statsMutex);
        lastStats.callbacks = callbacks_;
        lastStats.lastCallbackNs = t;
        if (pos > 0) lastStats.lastDataNs = t;
    }

    SDL_AudioDeviceID id_ = 0;
    WaveFormat format_;
    Uint8 silence_ = 0;
    // Touched by the callback; elsewhere only under SDL_LockAudioDevice.
    std::deque<Playing> queue_;
    std::deque<Draining> draining_;
    std::uint64_t callbacks_ = 0;
};
}  // namespace

int sdlPeriodFor(std::uint32_t rate) {
    // About 14 ms of frames in steps of 32. The sound server holds about one period
    // and plays it out while the device closes, so a stop is heard about a period after
    // the key, plus the server's own few milliseconds: shorter is quicker to silence,
    // but timed at a sound server's output on a busy machine (wav_stop_bench monitor),
    // 12 ms periods broke off in about one sound of ten, 14 ms in about one of a hundred.
    std::uint64_t frames = (static_cast<std::uint64_t>(rate) * 14 / 1000 + 16) / 32 * 32;
    return static_cast<int>(std::clamp<std::uint64_t>(frames, 64, 1024));
}

SdlPlaybackStats sdlPlaybackStats() {
    std::lock_guard<std::mutex> lock(statsMutex);
    return lastStats;
}

// The entry point the SDL module offers (see platform/sdl_module.cpp).
extern "C" WaveDevice* kalimo_sdl_audio_device() { return new SdlDevice(); }

}  // namespace platform::audio
