// A private sound server with a null sink and a recorder of the sink's monitor: the
// sink consumes samples at the real clock, like a sound card, and its monitor gives
// back what was "played", so a stop can be timed where it is heard rather than where
// the program hands its samples over.
//
// The server is a PulseAudio daemon of its own (its own runtime folder, a socket
// nobody else uses), so the benchmark neither needs nor disturbs a desktop's sound.
// The monitor is recorded by `parec` with a 10 ms fragment (without one it arrives in
// bursts); each read is stamped on the steady clock. The null sink runs on the same
// monotonic clock, so while a sound plays sample j of the monitor stands for the time
// t0 + j / rate + the sink's latency, where t0 is the lower envelope of (read time -
// samples received / rate) over the reads of that sound (the read that waited least).
// The envelope is taken afresh for every sound: a stream that is flushed makes the
// sink render part of its time again, which adds samples to the monitor.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "key_and_tone.h"

namespace bench {

// Starts `argv` with stdout into a pipe (when `out` is given) and stderr into `log`.
inline pid_t spawn(const std::vector<std::string>& argv, int* out, const std::string& log) {
    int pipeFds[2] = {-1, -1};
    if (out && ::pipe(pipeFds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (err >= 0) ::dup2(err, 2);
        if (out) ::dup2(pipeFds[1], 1);
        else if (err >= 0) ::dup2(err, 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (out) {
        ::close(pipeFds[1]);
        *out = pipeFds[0];
    }
    return pid;
}

inline void stopChild(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

class PrivateSoundServer {
public:
    static constexpr int rate = 48000;

    // Starts the daemon and points this process's sound clients at it.
    bool start() {
        char pattern[] = "/tmp/kalimo-sound-XXXXXX";
        if (!::mkdtemp(pattern)) return false;
        dir_ = pattern;
        ::chmod(dir_.c_str(), 0700);
        std::ofstream(dir_ + "/default.pa") << "load-module module-native-protocol-unix\n"
                                               "load-module module-null-sink sink_name=nul rate="
                                            << rate << "\nset-default-sink nul\n";
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + dir_ + "/pulse/native").c_str(), 1);
        ::unsetenv("PULSE_SINK");
        pid_ = spawn({"pulseaudio", "-n", "-F", dir_ + "/default.pa", "--exit-idle-time=-1", "--daemonize=no"}, nullptr,
                     log());
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(dir_ + "/pulse/native")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string log() const { return dir_ + "/server.log"; }

    // The null sink renders up to its configured latency ahead of the clock, as a card
    // holds that much in its buffer: what the monitor shows at time t is heard by then
    // plus this (read while a stream plays; 0 when it cannot be read).
    static double configuredSinkLatencyMs() {
        FILE* p = ::popen("pactl list sinks 2>/dev/null", "r");
        if (!p) return 0;
        char line[512];
        double configured = 0;
        while (std::fgets(line, sizeof line, p)) {
            const char* at = std::strstr(line, "configured ");
            long usec = 0;
            if (std::strstr(line, "Latency:") && at && std::sscanf(at, "configured %ld usec", &usec) == 1)
                configured = std::max(configured, usec / 1000.0);
        }
        ::pclose(p);
        return configured;
    }
    const std::string& dir() const { return dir_; }

    ~PrivateSoundServer() {
        stopChild(pid_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

class MonitorRecorder {
public:
    static constexpr int rate = PrivateSoundServer::rate;

    bool start(const PrivateSoundServer& server) {
        pid_ = spawn({"parec", "-d", "nul.monitor", "--format=s16le", "--rate=" + std::to_string(rate), "--channels=1",
                      "--latency-msec=10"},
                     &fd_, server.dir() + "/recorder.log");
        if (pid_ < 0) return false;
        reader_ = std::thread([this] { read(); });
        for (int i = 0; i < 100; ++i) {
            if (received() > rate / 10) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    ~MonitorRecorder() {
        stopChild(pid_);
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }


    struct Stop {
        bool sounded = false;   // anything above the silence level in the span
        double silentNs = 0;    // the time after which the monitor stays silent
        struct Gap {
            double beforeKeyMs, lengthMs;
        };
        std::vector<Gap> gaps;  // silences of 1 ms or more between `fromNs` and `keyNs`
    };

    // Looks at the monitor between `fromNs` and `toNs`: when the sound last stopped,
    // and how often it broke off before `keyNs` (an underrun, for a steady tone).
    Stop stopIn(double fromNs, double keyNs, double toNs) {
        std::lock_guard<std::mutex> lock(mutex_);
        Stop s;
        double t0Ns = std::numeric_limits<double>::max();
        for (const Read& r : reads_)
            if (r.atNs >= fromNs && r.atNs <= keyNs) t0Ns = std::min(t0Ns, r.atNs - 1e9 * static_cast<double>(r.total) / rate);
        if (t0Ns == std::numeric_limits<double>::max()) return s;
        auto indexAt = [&](double ns) { return static_cast<std::int64_t>((ns - t0Ns) * rate / 1e9); };
        std::int64_t from = std::max<std::int64_t>(0, indexAt(fromNs));
        std::int64_t key = std::min<std::int64_t>(static_cast<std::int64_t>(samples_.size()), indexAt(keyNs));
        std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(samples_.size()), indexAt(toNs));
        std::int64_t last = -1, quiet = 0;
        for (std::int64_t j = from; j < to; ++j) {
            bool loud = std::abs(samples_[static_cast<std::size_t>(j)]) > silenceLevel;
            if (loud) {
                if (last >= 0 && j < key && quiet >= rate / 1000)
                    s.gaps.push_back({1000.0 * static_cast<double>(key - j) / rate, 1000.0 * static_cast<double>(quiet) / rate});
                last = j;
                quiet = 0;
            }
            else
                ++quiet;
        }
        s.sounded = last >= 0;
        s.silentNs = t0Ns + 1e9 * static_cast<double>(last + 1) / rate;
        return s;
    }

    // When the first sound that starts at or after `afterNs` is heard: the first sample
    // above the silence level with at least `quietMs` of silence before it (the end of a
    // sound still stopping does not count), up to
    // `toNs`, timed by the reads from `afterNs` on (a stop before it may have flushed
    // the stream, which shifts the monitor's clock). -1 when nothing sounded.
    double nextSoundNs(double afterNs, double toNs, double quietMs = 3) {
        std::lock_guard<std::mutex> lock(mutex_);
        double t0Ns = std::numeric_limits<double>::max();
        for (const Read& r : reads_)
            if (r.atNs >= afterNs && r.atNs <= toNs) t0Ns = std::min(t0Ns, r.atNs - 1e9 * static_cast<double>(r.total) / rate);
        if (t0Ns == std::numeric_limits<double>::max()) return -1;
        auto indexAt = [&](double ns) { return static_cast<std::int64_t>((ns - t0Ns) * rate / 1e9); };
        auto quietNeeded = static_cast<std::int64_t>(quietMs * rate / 1000);
        // The silence may lie before `afterNs`: a sound can begin as soon as it is asked
        // for, and the reads place a sample to within a few milliseconds.
        std::int64_t from = std::max<std::int64_t>(0, indexAt(afterNs) - quietNeeded - rate / 100);
        std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(samples_.size()), indexAt(toNs));
        std::int64_t quiet = 0;
        for (std::int64_t j = from; j < to; ++j) {
            if (std::abs(samples_[static_cast<std::size_t>(j)]) <= silenceLevel) ++quiet;
            else if (quiet >= quietNeeded) return t0Ns + 1e9 * static_cast<double>(j) / rate;
            else quiet = 0;
        }
        return -1;
    }

    std::int64_t received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::int64_t>(samples_.size());
    }

private:
    // About -40 dB: resampled 8-bit silence is exactly 0, the tone and speech far above.
    static constexpr int silenceLevel = 300;

    void read() {
        std::vector<std::int16_t> chunk(rate / 100);
        std::size_t pending = 0;   // bytes of a sample split between two reads
        unsigned char odd = 0;
        for (;;) {
            auto* bytes = reinterpret_cast<unsigned char*>(chunk.data());
            std::size_t start = 0;
            if (pending) bytes[start++] = odd;
            ssize_t n = ::read(fd_, bytes + start, chunk.size() * 2 - start);
            if (n <= 0) return;
            double now = static_cast<double>(steadyNs());
            std::size_t total = start + static_cast<std::size_t>(n);
            pending = total % 2;
            if (pending) odd = bytes[total - 1];
            std::lock_guard<std::mutex> lock(mutex_);
            samples_.insert(samples_.end(), chunk.begin(), chunk.begin() + static_cast<long>(total / 2));
            reads_.push_back({now, static_cast<std::int64_t>(samples_.size())});
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    struct Read {
        double atNs;
        std::int64_t total;   // samples received with this read
    };
    std::vector<Read> reads_;
};

// Starts the server and the recorder, with SDL's sound going to that server; says on
// standard error what is missing when either does not start.
inline bool startMonitoredServer(PrivateSoundServer& server, MonitorRecorder& recorder) {
    if (!server.start()) {
        std::fprintf(stderr, "the private sound server did not start (apt-get install pulseaudio): see %s\n",
                     server.log().c_str());
        return false;
    }
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    if (!recorder.start(server)) {
        std::fprintf(stderr, "the monitor gives nothing (apt-get install pulseaudio-utils)\n");
        return false;
    }
    return true;
}

}  // namespace bench
