#include "platform/audio/tone_service.h"

#include <cstring>
#include <string>
#include <vector>

#include "formats/riff.h"
#include "platform/headless/world.h"
#include "platform/sound_log.h"
#include "platform/sound_loop.h"
#include "platform/wave_out.h"

namespace platform::audio {

namespace {
// The format and samples of an in-memory RIFF WAV image; false when it is none.
bool samplesOf(const std::vector<std::uint8_t>& image, WaveFormat& format, std::vector<std::uint8_t>& samples) {
    formats::WavImage wav;
    if (!formats::parseWavImage(image.data(), image.size(), wav)) return false;
    format = pcmFormat(wav.format.samplesPerSecond, wav.format.bitsPerSample, wav.format.channels);
    samples.assign(wav.samples, wav.samples + wav.dataLength);
    return true;
}

class DeviceTone : public SoundLoopService {
public:
    void play(const std::vector<std::uint8_t>& image) override {
        stopDevice();
        if (headless::active()) headless::noteSoundLoop(true, image);
        WaveFormat format;
        if (!samplesOf(image, format, samples_) || samples_.empty()) return;
        logSound("tone", std::to_string(samples_.size()) + " bytes " + describeFormat(format));
        if (waveOutOpen(&device_, format, 0) != MMSYSERR_NOERROR) {
            device_ = 0;
            return;
        }
        header_ = WaveHeader{};
        header_.data = samples_.data();
        header_.bufferLength = static_cast<std::uint32_t>(samples_.size());
        header_.flags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header_.loops = infiniteLoops;
        if (waveOutPrepareHeader(device_, &header_) != MMSYSERR_NOERROR ||
            waveOutWrite(device_, &header_) != MMSYSERR_NOERROR) {
            waveOutClose(device_);
            device_ = 0;
        }
    }

    void stop() override {
        stopDevice();
        if (headless::active()) headless::noteSoundLoop(false, {});
    }

private:
    void stopDevice() {
        if (!device_) return;
        waveOutReset(device_);
        waveOutUnprepareHeader(device_, &header_);
        waveOutClose(device_);
        device_ = 0;
    }

    WaveOutHandle device_ = 0;
    WaveHeader header_;
    std::vector<std::uint8_t> samples_;
};
}  // namespace

void installToneService() {
    static DeviceTone service;
    installSoundLoopService(&service);
}

}  // namespace platform::audio
