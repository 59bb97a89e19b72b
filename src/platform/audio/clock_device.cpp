// A wave device without a sound card. Each block sounds from the end of the one
// before it (or from now) for as long as its samples last, and is handed back
// when that time has passed: in the headless world on the virtual clock (one
// scheduled event per block, so a test never sleeps), otherwise on a pacing
// thread in real time. What sounded goes to the capture and the file sink.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/headless/capture.h"
#include "platform/audio/device.h"
#include "platform/audio/wav_file_sink.h"
#include "platform/headless/world.h"

namespace platform::audio {

namespace {
constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > never - b ? never : a + b; }

std::uint64_t realNowUs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct Entry {
    WaveHeader* header = nullptr;
    std::uint32_t length = 0;     // whole frames of one pass
    std::uint64_t total = 0;      // bytes of all passes (never: until reset)
    std::uint64_t startUs = 0, endUs = 0;
    std::uint64_t capture = 0;    // serial of its capture entry
    bool captured = false;
};

struct State {
    bool virtualTime = false;
    bool capture = false;
    std::shared_ptr<WavFileSink> file;
    std::function<void(WaveHeader*)> finished;
    WaveFormat format;
    unsigned session = 0;
    std::uint64_t sessionSerial = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Entry> queue;
    std::uint64_t lastEndUs = 0;
    bool stopping = false;

    std::uint64_t nowUs() const { return virtualTime ? headless::now() * 1000 : realNowUs(); }

    CapturedBlock* captureOf(const Entry& e) { return e.captured ? detail::block(e.capture) : nullptr; }

    // The bytes of `e` that had sounded by `t`.
    std::uint64_t soundedBy(const Entry& e, std::uint64_t t) const {
        if (t <= e.startUs) return 0;
        if (t >= e.endUs) return e.total;
        std::uint64_t n = (t - e.startUs) * format.bytesPerSecond / 1000000;
        n -= n % std::max<std::uint16_t>(1, format.blockAlign);
        return std::min(n, e.total);
    }

    // After the lock is released: samples to the sinks, then the block back to its owner.
    void deliver(const Entry& e, std::uint64_t sounded, std::int64_t stoppedAtMs) {
        if (file && sounded) file->write(e.startUs, format, e.header->data, e.length, sounded);
        if (CapturedBlock* c = captureOf(e)) {
            c->playedBytes = sounded;
            c->stoppedAt = stoppedAtMs;
        }
        if (finished) finished(e.header);
    }

    // Virtual time: every block whose time is up goes back.
    void due() {
        std::uint64_t t = nowUs();
        for (;;) {
            Entry e;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (queue.empty() || queue.front().endUs > t) return;
                e = queue.front();
                queue.pop_front();
            }
            deliver(e, e.total, -1);
        }
    }

    // Real time: the pacing thread.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (queue.empty() || queue.front().endUs == never) {
                changed.wait(lock);
                continue;
            }
            std::uint64_t end = queue.front().endUs;
            if (realNowUs() < end) {
                changed.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(end)));
                continue;
            }
            Entry e = queue.front();
            queue.pop_front();
            lock.unlock();
            deliver(e, e.total, -1);
            lock.lock();
        }
    }
};

class ClockDevice : public WaveDevice {
public:
    ClockDevice(bool virtualTime, bool capture, std::shared_ptr<WavFileSink> file) : state_(std::make_shared<State>()) {
        state_->virtualTime = virtualTime;
        state_->capture = capture && virtualTime;
        state_->file = std::move(file);
    }
    ~ClockDevice() override { stopThread(); }

    unsigned open(const WaveFormat& format) override {
        State& s = *state_;
        if (s.virtualTime) {
            if (unsigned code = detail::takeOpeningFailure()) return code;
        }
        s.format = format;
        s.finished = finished_;
        s.lastEndUs = s.nowUs();
        if (s.capture && detail::capturing()) {
            s.sessionSerial = detail::openSession(format, headless::now());
            s.session = detail::session(s.sessionSerial)->id;
        }
        if (!s.virtualTime) thread_ = std::thread([state = state_] { state->run(); });
        return MMSYSERR_NOERROR;
    }

    void write(WaveHeader* header) override {
        State& s = *state_;
        Entry e;
        e.header = header;
        e.length = wholeFrames(header->bufferLength, s.format);
        bool looping = loops(*header);
        bool endless = looping && header->loops == infiniteLoops;
        std::uint64_t passes = looping ? std::max<std::uint32_t>(header->loops, 1) : 1;
        std::uint64_t duration = s.format.bytesPerSecond
                                     ? (static_cast<std::uint64_t>(e.length) * 1000000 + s.format.bytesPerSecond - 1) /
                                           s.format.bytesPerSecond
                                     : 0;
        std::uint64_t endUs;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            e.startUs = std::max(s.nowUs(), s.lastEndUs);
            e.total = endless ? never : e.length * passes;
            endUs = endless ? never : saturatingAdd(e.startUs, duration * passes);
            e.endUs = endUs;
            s.lastEndUs = endUs;
            if (s.capture && detail::capturing()) {
                CapturedBlock c;
                c.session = s.session;
                c.format = s.format;
                c.bytes.assign(header->data, header->data + e.length);
                c.looping = looping;
                c.startUs = e.startUs;
                c.endUs = endUs;
                e.capture = detail::addBlock(std::move(c));
                e.captured = true;
            }
            s.queue.push_back(e);
        }
        if (s.virtualTime) {
            if (endUs != never) {
                std::weak_ptr<State> weak = state_;
                headless::scheduleAt((endUs + 999) / 1000, [weak] {
                    if (auto state = weak.lock()) state->due();
                });
            }
        } else {
            s.changed.notify_all();
        }
    }

    void reset() override {
        State& s = *state_;
        std::deque<Entry> taken;
        std::uint64_t t;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            t = s.nowUs();
            taken.swap(s.queue);
            s.lastEndUs = t;
        }
        s.changed.notify_all();
        for (const Entry& e : taken) {
            std::uint64_t sounded = s.soundedBy(e, t);
            bool whole = t >= e.endUs;
            s.deliver(e, sounded, whole ? -1 : static_cast<std::int64_t>(t / 1000));
        }
    }

    bool idle() override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->queue.empty();
    }

    void close() override {
        stopThread();
        if (state_->capture) {
            CapturedSession* session = detail::session(state_->sessionSerial);
            if (session && session->closedAt < 0) session->closedAt = static_cast<std::int64_t>(headless::now());
        }
    }

private:
    void stopThread() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->stopping = true;
        }
        state_->changed.notify_all();
        thread_.join();
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};
}  // namespace

std::unique_ptr<WaveDevice> makeClockDevice(bool virtualTime, bool capture, std::shared_ptr<WavFileSink> file) {
    return std::make_unique<ClockDevice>(virtualTime, capture, std::move(file));
}

}  // namespace platform::audio
