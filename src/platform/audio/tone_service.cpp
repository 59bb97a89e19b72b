#include "platform/audio/tone_service.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/sound_log.h"
#include "platform/sound_loop.h"
#include "platform/wave_out.h"

namespace platform::audio {

namespace {
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
bool tagIs(const std::uint8_t* p, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (std::toupper(p[i]) != std::toupper(static_cast<unsigned char>(tag[i]))) return false;
    return true;
}

// The format and samples of an in-memory RIFF WAV image; false when it is none.
bool samplesOf(const std::vector<std::uint8_t>& image, WaveFormat& format, std::vector<std::uint8_t>& samples) {
    const std::uint8_t* p = image.data();
    std::size_t size = image.size();
    if (size < 20 || !tagIs(p, "RIFF") || !tagIs(p + 12, "fmt ")) return false;
    std::uint64_t fmtLength = le32(p + 16);
    if (fmtLength < 16 || 20 + fmtLength > size) return false;
    format = pcmFormat(le32(p + 24), le16(p + 34), le16(p + 22));
    std::uint64_t pos = 20 + fmtLength;
    while (pos + 8 <= size) {
        std::uint64_t length = le32(p + pos + 4);
        if (tagIs(p + pos, "data")) {
            std::uint64_t available = size - (pos + 8);
            samples.assign(p + pos + 8, p + pos + 8 + std::min(length, available));
            return true;
        }
        pos += 8 + length + (length & 1);
    }
    return false;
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
