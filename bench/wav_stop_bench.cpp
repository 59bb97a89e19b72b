// The WAV player on the SDL2 audio device, with a console that keeps real time:
//
//   wav_stop_bench latency [RUNS]   a key pressed during playback: from the key event
//                                   to the end of the last period that carried samples,
//                                   while the player waits for the drain (a 5 s sound)
//                                   and while it waits for room in the ring (30 s)
//   wav_stop_bench monitor [RUNS]   the same stop timed where it is heard: a private
//                                   sound server with a null sink plays the sound at
//                                   the real clock (through SDL's pulse driver) and its
//                                   monitor is recorded; from the key to the monitor
//                                   going silent, beside the speech engine speaking in
//                                   its own playback mode and cancelled at the key, in
//                                   the same run; and how often the tone broke off
//                                   (an underrun) before the key
//   wav_stop_bench cpu [SECONDS]    the process's CPU time while a file plays, as a
//                                   share of one core
//
// latency and cpu run on SDL's disk or dummy driver when there is no sound card
// (SDL_AUDIODRIVER=disk is the default here; SDL_DISKAUDIOFILE=/dev/null keeps
// nothing); monitor needs pulseaudio and parec (bash tools/setup.sh --tests). Targets:
// a stop is silent within 20 ms (monitor: at the 95th percentile, with no underrun),
// playback costs under 1 % of a core.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <espeak-ng/speak_lib.h>

#include "formats/riff.h"
#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/audio/sdl_device.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "key_and_tone.h"
#include "sound_monitor.h"

namespace {

using bench::steadyNs;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using bench::writeTone;

// Plays `file` and presses a key 400..1000 ms into it (at `keyAt`, steady clock);
// returns the player's result, with the key taken out of the queue again.
int playStoppedByKey(const std::string& file, std::mt19937& random, std::int64_t& keyAt) {
    int delay = 400 + static_cast<int>(random() % 600);
    std::thread presser = bench::pressKeyAfter(delay, keyAt);
    int result = audio::playWavFile(file);
    presser.join();
    while (console::keyAvailable()) console::getKey();
    return result;
}

int playbackFailed(int result) {
    std::fprintf(stderr, "playback failed (code %d): is an SDL audio driver available?\n", result);
    return 1;
}

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-46s median %6.2f ms   p95 %6.2f ms   max %6.2f ms\n", what, v[v.size() / 2],
                v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back());
}

int latency(int runs, double seconds) {
    std::string file = writeTone(seconds);
    std::mt19937 random(7);
    std::vector<double> heard, handed;
    for (int run = 0; run < runs; ++run) {
        std::int64_t keyAt = 0;
        int result = playStoppedByKey(file, random, keyAt);
        platform::audio::SdlPlaybackStats s = platform::audio::sdlPlaybackStats();
        if (result != 0 || s.lastDataNs < 0) return playbackFailed(result);
        double periodMs = 1000.0 * s.periodSamples / s.rate;
        handed.push_back((s.lastDataNs - keyAt) / 1e6);
        heard.push_back((s.lastDataNs - keyAt) / 1e6 + periodMs);
        if (run == 0) std::printf("device: %u Hz, %d frames per period (%.1f ms)\n", s.rate, s.periodSamples, periodMs);
    }
    std::remove(file.c_str());
    std::printf("%d stops, key pressed 400..1000 ms into a %.0f s sound (%s):\n", runs, seconds,
                seconds * 11025 > 4 * audio::wavBlockSize ? "the player waits for room in the ring"
                                                          : "the player waits for the drain");
    report("key -> last period with samples handed over", handed);
    report("key -> that period has sounded (target 20)", heard);
    return 0;
}

const char* const speech =
    "O criador de ícones pergunta pelo programa que o atalho vai abrir, pelo nome do ícone, pela pasta de trabalho "
    "e por uma tecla de atalho, e grava o atalho na área de trabalho do usuário.";

int monitor(int runs) {
    bench::PrivateSoundServer server;
    bench::MonitorRecorder recorder;
    if (!bench::startMonitoredServer(server, recorder)) return 1;
    constexpr double ms = 1e6;
    std::mt19937 random(7);
    // A 5 s sound is queued whole and the player waits for the drain; a 30 s one keeps
    // the ring full and the player waits for room.
    std::string drained = writeTone(5.0), streamed = writeTone(30.0);
    std::vector<double> ours[2], engine;
    int underruns = 0, quietAtKey = 0;
    double sinkMs = 0, engineSinkMs = 0;
    auto readSinkLatency = [](double& into) {
        return std::thread([&into] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            into = bench::PrivateSoundServer::configuredSinkLatencyMs();
        });
    };
    for (int run = 0; run < 2 * runs; ++run) {
        const std::string& file = run % 2 ? streamed : drained;
        std::int64_t start = steadyNs(), keyAt = 0;
        std::thread sink = run == 0 ? readSinkLatency(sinkMs) : std::thread();
        int result = playStoppedByKey(file, random, keyAt);
        if (sink.joinable()) sink.join();
        if (result != 0) return playbackFailed(result);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The first 200 ms are the stream starting; from there the tone is steady.
        auto stop = recorder.stopIn(start + 200 * ms, keyAt, keyAt + 250 * ms);
        if (!stop.sounded) {
            std::fprintf(stderr, "run %d: nothing reached the monitor\n", run);
            return 1;
        }
        underruns += static_cast<int>(stop.gaps.size());
        for (const auto& gap : stop.gaps)
            std::printf("run %d: the tone broke off for %.1f ms, %.0f ms before the key\n", run, gap.lengthMs,
                        gap.beforeKeyMs);
        ours[run % 2].push_back((stop.silentNs - keyAt) / ms + sinkMs);
        if (run == 0) {
            platform::audio::SdlPlaybackStats s = platform::audio::sdlPlaybackStats();
            std::printf("device: %u Hz, %d frames per period (%.1f ms); monitor at %d Hz\n", s.rate, s.periodSamples,
                        1000.0 * s.periodSamples / s.rate, bench::MonitorRecorder::rate);
        }
    }
    std::remove(drained.c_str());
    std::remove(streamed.c_str());

    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
        std::fprintf(stderr, "the speech engine does not start in playback mode\n");
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        std::int64_t start = steadyNs();
        std::thread sink = run == 0 ? readSinkLatency(engineSinkMs) : std::thread();
        espeak_Synth(speech, std::strlen(speech) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(700 + static_cast<int>(random() % 600)));
        if (sink.joinable()) sink.join();
        std::int64_t keyAt = steadyNs();
        espeak_Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto stop = recorder.stopIn(start, keyAt, keyAt + 250 * ms);
        if (!stop.sounded) {
            std::fprintf(stderr, "run %d: the speech engine's sound never reached the monitor\n", run);
            return 1;
        }
        // A key between two words finds the voice already quiet.
        if (stop.silentNs < keyAt) ++quietAtKey;
        engine.push_back(std::max(0.0, (stop.silentNs - keyAt) / ms + engineSinkMs));
    }
    espeak_Terminate();

    std::printf("%d stops of each kind, timed at the null sink's monitor plus the sink's configured latency "
                "(%.1f ms while our player played, %.1f ms while the engine did):\n",
                runs, sinkMs, engineSinkMs);
    report("key -> silent: our player, draining (p95 <= 20)", ours[0]);
    report("key -> silent: our player, streaming (p95 <= 20)", ours[1]);
    report("cancel -> silent: the speech engine", engine);
    std::printf("underruns in our tones before the key: %d; the speech engine already quiet at the cancel: %d of %d\n",
                underruns, quietAtKey, runs);
    return underruns == 0 ? 0 : 1;
}

int cpu(double seconds) {
    std::string file = writeTone(seconds);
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
    else if (mode == "monitor")
        status = monitor(argc > 2 ? std::atoi(argv[2]) : 20);
    else if (mode == "cpu")
        status = cpu(argc > 2 ? std::atof(argv[2]) : 10.0);
    else {
        std::fprintf(stderr, "usage: wav_stop_bench latency [RUNS] | monitor [RUNS] | cpu [SECONDS]\n");
        status = 2;
    }
    std::fflush(stdout);
    std::_Exit(status);
}
