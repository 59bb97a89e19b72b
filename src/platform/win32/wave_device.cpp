// The sound card on Windows: the wave mapper through waveOut*. The device signals an
// event as each block finishes (CALLBACK_EVENT); a watcher thread of ours hands the
// finished blocks back in order, so the common layer posts MM_WOM_DONE to the console
// window from a thread that may call anything (a driver callback may not).

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/device.h"

// After our headers: the system headers define macros of the same names and values
// as the constants those declare.
#include <windows.h>
#include <mmsystem.h>

namespace platform::audio {

namespace {

class WaveOutDevice : public WaveDevice {
public:
    ~WaveOutDevice() override { close(); }

    unsigned open(const WaveFormat& format) override {
        format_ = format;
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = WAVE_FORMAT_PCM;
        wfx.nChannels = format.channels;
        wfx.nSamplesPerSec = format.samplesPerSecond;
        wfx.nAvgBytesPerSec = format.bytesPerSecond;
        wfx.nBlockAlign = format.blockAlign;
        wfx.wBitsPerSample = format.bitsPerSample;
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event_) return MMSYSERR_NOMEM;
        MMRESULT result = waveOutOpen(&device_, WAVE_MAPPER, &wfx, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
        if (result != MMSYSERR_NOERROR) {
            device_ = nullptr;
            CloseHandle(event_);
            event_ = nullptr;
            return result;   // the codes are the ones the common layer uses
        }
        stopping_ = false;
        watcher_ = std::thread([this] { watch(); });
        return MMSYSERR_NOERROR;
    }

    void write(WaveHeader* header) override {
        auto block = std::make_unique<Block>();
        block->ours = header;
        block->system.lpData = reinterpret_cast<LPSTR>(header->data);
        block->system.dwBufferLength = wholeFrames(header->bufferLength, format_);
        if (loops(*header)) {
            block->system.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
            block->system.dwLoops = header->loops;
        }
        Block* raw = block.get();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.push_back(std::move(block));
        }
        // A block with no whole frame is not given to the device: it is done as soon as
        // the blocks before it are.
        if (raw->system.dwBufferLength == 0 ||
            waveOutPrepareHeader(device_, &raw->system, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
            waveOutWrite(device_, &raw->system, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            raw->failed = true;
        SetEvent(event_);
    }

    void reset() override {
        if (!device_) return;
        waveOutReset(device_);   // marks every queued block done before it returns
        handBack();
    }

    bool idle() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_.empty();
    }

    void close() override {
        if (!device_) return;
        stopping_ = true;
        SetEvent(event_);
        if (watcher_.joinable()) watcher_.join();
        waveOutReset(device_);
        handBack();
        waveOutClose(device_);
        CloseHandle(event_);
        device_ = nullptr;
        event_ = nullptr;
    }

private:
    struct Block {
        WaveHeader* ours = nullptr;
        WAVEHDR system{};
        bool failed = false;
    };

    void watch() {
        while (!stopping_) {
            WaitForSingleObject(event_, INFINITE);
            if (!stopping_) handBack();
        }
    }

    // The finished blocks at the head of the queue, oldest first. One caller at a time,
    // so they are handed back in order whichever thread finds them done.
    void handBack() {
        std::lock_guard<std::mutex> order(handBackMutex_);
        for (;;) {
            std::unique_ptr<Block> block;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (held_.empty()) return;
                Block& front = *held_.front();
                bool done = front.failed || (front.system.dwFlags & WHDR_DONE);
                if (!done) return;
                block = std::move(held_.front());
                held_.pop_front();
            }
            if (block->system.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &block->system, sizeof(WAVEHDR));
            finished(block->ours);
        }
    }

    WaveFormat format_;
    HWAVEOUT device_ = nullptr;
    HANDLE event_ = nullptr;
    std::thread watcher_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_, handBackMutex_;
    std::deque<std::unique_ptr<Block>> held_;
};

}  // namespace

std::unique_ptr<WaveDevice> makeSoundCardDevice() { return std::make_unique<WaveOutDevice>(); }

}  // namespace platform::audio
