// The WAV player on the SDL2 audio device, with a console that keeps real time:
//
//   wav_stop_bench latency [RUNS]   a key pressed during playback: from the key event
//                                   to the end of the last period that carried samples,
//                                   while the player waits for the drain (a 5 s sound)
//                                   and while it waits for room in the ring (30 s)
//   wav_stop_bench cpu [SECONDS]    the process's CPU time while a file plays, as a
//                                   share of one core
//
// Without a sound card, run it on SDL's disk or dummy driver (SDL_AUDIODRIVER=disk is
// the default here; SDL_DISKAUDIOFILE=/dev/null keeps nothing). Targets: a stop is
// silent within 20 ms, playback costs under 1 % of a core.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/riff.h"
#include "key_and_tone.h"
#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/audio/quiet_console.h"
#include "platform/audio/sdl_device.h"
#include "platform/backend.h"
#include "platform/platform.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int latency(int runs, double seconds) {
    std::string file = bench::writeTone(seconds);
    std::mt19937 random(7);
    std::vector<double> heard, handed;
    for (int run = 0; run < runs; ++run) {
        int delay = 400 + static_cast<int>(random() % 600);
        std::int64_t keyAt = 0;
        std::thread presser = bench::pressKeyAfter(delay, keyAt);
        int result = audio::playWavFile(file);
        presser.join();
        platform::audio::SdlPlaybackStats s = platform::audio::sdlPlaybackStats();
        while (console::keyAvailable()) console::getKey();
        if (result != 0 || s.lastDataNs < 0) {
            std::fprintf(stderr, "playback failed (code %d): is an SDL audio driver available?\n", result);
            return 1;
        }
        double periodMs = 1000.0 * s.periodSamples / s.rate;
        handed.push_back((s.lastDataNs - keyAt) / 1e6);
        heard.push_back((s.lastDataNs - keyAt) / 1e6 + periodMs);
        if (run == 0) std::printf("device: %u Hz, %d frames per period (%.1f ms)\n", s.rate, s.periodSamples, periodMs);
    }
    std::remove(file.c_str());
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-44s median %6.2f ms   max %6.2f ms\n", what, v[v.size() / 2], v.back());
    };
    std::printf("%d stops, key pressed 400..1000 ms into a %.0f s sound (%s):\n", runs, seconds,
                seconds * 11025 > 4 * audio::wavBlockSize ? "the player waits for room in the ring"
                                                          : "the player waits for the drain");
    report("key -> last period with samples handed over", handed);
    report("key -> that period has sounded (target 20)", heard);
    return 0;
}

int cpu(double seconds) {
    std::string file = bench::writeTone(seconds);
    double cpu0 = cpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    int result = audio::playWavFile(file);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double used = cpuSeconds() - cpu0;
    std::remove(file.c_str());
    if (result != 0) {
        std::fprintf(stderr, "playback failed (code %d)\n", result);
        return 1;
    }
    std::printf("played %.1f s of 11025 Hz 8-bit mono in %.2f s: %.3f s CPU = %.2f %% of one core (target < 1 %%)\n",
                seconds, wall, used, 100.0 * used / wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "latency";
    bench::startSoundConsole();
    int status;
    if (mode == "latency") {
        int runs = argc > 2 ? std::atoi(argv[2]) : 20;
        status = latency(runs, 5.0);
        if (status == 0) status = latency(runs, 30.0);
    }
    else if (mode == "cpu")
        status = cpu(argc > 2 ? std::atof(argv[2]) : 10.0);
    else {
        std::fprintf(stderr, "usage: wav_stop_bench latency [RUNS] | cpu [SECONDS]\n");
        status = 2;
    }
    std::fflush(stdout);
    std::_Exit(status);
}
