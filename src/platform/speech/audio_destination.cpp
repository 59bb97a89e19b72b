#include "platform/speech/audio_destination.h"

#include <cstdio>
#include <list>
#include <vector>

#include "platform/audio/wav_file_sink.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/speech/engine.h"
#include "platform/wave_out.h"

namespace platform::speech {

namespace {

const WaveFormat engineFormat = pcmFormat(engineSampleRate, 16, 1);

class DeviceDestination : public AudioDestination {
public:
    explicit DeviceDestination(WindowHandle notify) : notify_(notify) {}

    bool write(const std::int16_t* samples, std::size_t count) override {
        if (!count) return true;
        if (!device_ && waveOutOpen(&device_, engineFormat, notify_) != MMSYSERR_NOERROR) {
            device_ = 0;
            return false;
        }
        Block& block = blocks_.emplace_back();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
        block.bytes.assign(bytes, bytes + count * sizeof(std::int16_t));
        block.header.data = block.bytes.data();
        block.header.bufferLength = static_cast<std::uint32_t>(block.bytes.size());
        if (waveOutPrepareHeader(device_, &block.header) != MMSYSERR_NOERROR ||
            waveOutWrite(device_, &block.header) != MMSYSERR_NOERROR) {
            blocks_.pop_back();
            return false;
        }
        return true;
    }

    ~DeviceDestination() override {
        reset();
        if (device_) waveOutClose(device_);
    }

    void reset() override {
        if (!device_) return;
        // Every block comes back done at once; the notices still on their way find
        // no block of theirs.
        waveOutReset(device_);
        for (Block& b : blocks_) waveOutUnprepareHeader(device_, &b.header);
        blocks_.clear();
        // Closed too: a sound server holds more of a stream that has played for long
        // than of a new one, and only closing drops what it holds (the next text
        // opens the device again).
        waveOutClose(device_);
        device_ = 0;
    }

    bool playing() override { return !blocks_.empty(); }

    void blockDone(WParam wParam, LParam lParam) override {
        if (!device_ || static_cast<WaveOutHandle>(wParam) != device_) return;
        auto* header = reinterpret_cast<WaveHeader*>(lParam);
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
            if (&it->header != header) continue;
            if (waveOutUnprepareHeader(device_, header) == WAVERR_STILLPLAYING) return;
            blocks_.erase(it);
            break;
        }
    }

private:
    struct Block {
        std::vector<std::uint8_t> bytes;
        WaveHeader header;
    };
    WindowHandle notify_;
    WaveOutHandle device_ = 0;
    std::list<Block> blocks_;   // a list: headers must not move while queued
};

class FileDestination : public AudioDestination {
public:
    explicit FileDestination(const std::string& path) : sink_(path) {}
    bool write(const std::int16_t* samples, std::size_t count) override {
        std::size_t bytes = count * sizeof(std::int16_t);
        sink_.write(frames_ * 1000000 / engineSampleRate, engineFormat, reinterpret_cast<const std::uint8_t*>(samples),
                    bytes, bytes);
        frames_ += count;
        return true;
    }
    void reset() override {}
    bool playing() override { return false; }
    void flush() override { sink_.close(); }

private:
    audio::WavFileSink sink_;
    std::uint64_t frames_ = 0;
};
}  // namespace

std::unique_ptr<AudioDestination> makeDeviceDestination(WindowHandle notify) {
    return std::make_unique<DeviceDestination>(notify);
}

std::unique_ptr<AudioDestination> makeFileDestination(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string host = hostPath(path);   // a core path, as every file name the core hands over
    // Refused now, not at the first samples: the caller reports the failure at once.
    std::FILE* probe = std::fopen(host.c_str(), "wb");
    if (!probe) return nullptr;
    std::fclose(probe);
    return std::make_unique<FileDestination>(host);
}

}  // namespace platform::speech
