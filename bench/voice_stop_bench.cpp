// How fast a key stops each voice, and how soon the next sound follows, timed where it
// is heard: a private sound server with a null sink plays at the real clock and its
// monitor is recorded (see sound_monitor.h). For every voice, in one run:
//
//   key -> silence      a key 700..1300 ms into a long reading: from the key to the
//                       monitor staying silent (target: p95 <= 20 ms for the voices
//                       that speak inside the program)
//   key -> next sound   the same key, then the reader takes it and says one letter, as
//                       an editor echoes a cursor key: from the key to that letter's
//                       first sound (target: <= 1.5 times kind 54's, and <= 80 ms)
//
// The voices: the built-in diphone voice, the Portuguese engine (server kind 3) and
// espeak-ng in the program (kind 54), spoken as the program speaks (speakText, then
// the wait every reader makes); beside them espeak-ng's own playback, cancelled at
// the key, in a process of its own (the library plays one way per process).
//
//   voice_stop_bench [RUNS [VOICE...]]   VOICE: builtin, 3, 54, peer (default all)
//                                        needs pulseaudio and parec (bash tools/setup.sh --tests)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <espeak-ng/speak_lib.h>

#include "console/keyboard.h"
#include "key_and_tone.h"
#include "platform/audio/sdl_device.h"
#include "formats/codepage.h"
#include "sound/sound.h"
#include "sound/state.h"
#include "sound_monitor.h"
#include "speech/control.h"
#include "speech/speaking.h"

namespace {

using bench::steadyNs;
constexpr double ms = 1e6;

const char* const reading =
    "O criador de ícones pergunta pelo programa que o atalho vai abrir, pelo nome do ícone, pela pasta de trabalho "
    "e por uma tecla de atalho, e grava o atalho na área de trabalho do usuário.";
const char* const echo = "a";

// One stop: when the sound began, the key, and (for the next sound) when the reader
// had taken the key and asked for the letter.
struct Run {
    double startNs = 0, keyNs = 0, handNs = 0;
    bool echo = false;
};

int delayFor(std::mt19937& random) { return 700 + static_cast<int>(random() % 600); }

// ---- espeak-ng's own playback (the child process) ----

int peer(int runs) {
    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
        std::fprintf(stderr, "espeak-ng does not start in playback mode\n");
        return 1;
    }
    std::mt19937 random(11);
    for (int run = 0; run < 2 * runs; ++run) {
        Run r;
        r.echo = run % 2 == 1;
        r.startNs = static_cast<double>(steadyNs());
        espeak_Synth(reading, std::strlen(reading) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayFor(random)));
        r.keyNs = static_cast<double>(steadyNs());
        espeak_Cancel();
        r.handNs = static_cast<double>(steadyNs());
        if (r.echo) espeak_Synth(echo, 2, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        std::printf("%d %.0f %.0f %.0f\n", r.echo ? 1 : 0, r.startNs, r.keyNs, r.handNs);
        std::fflush(stdout);
    }
    espeak_Terminate();
    return 0;
}

std::vector<Run> runPeer(const char* self, int runs, const bench::PrivateSoundServer& server) {
    int out = -1;
    pid_t pid = bench::spawn({self, "peer", std::to_string(runs)}, &out, server.dir() + "/peer.log");
    std::vector<Run> result;
    if (pid < 0) return result;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        Run r;
        int e = 0;
        if (std::sscanf(text.c_str() + at, "%d %lf %lf %lf", &e, &r.startNs, &r.keyNs, &r.handNs) == 4) {
            r.echo = e != 0;
            result.push_back(r);
        }
        at = end + 1;
    }
    return result;
}

// ---- our voices, as the program speaks ----

std::vector<Run> runOurs(int runs, std::mt19937& random) {
    std::string text = formats::utf8ToCp1252(reading), letter = formats::utf8ToCp1252(echo);
    std::vector<Run> result;
    for (int run = 0; run < 2 * runs; ++run) {
        Run r;
        r.echo = run % 2 == 1;
        std::int64_t keyAt = 0;
        r.startNs = static_cast<double>(steadyNs());
        std::thread presser = bench::pressKeyAfter(delayFor(random), keyAt);
        speech::speakText(text);
        sound::waitWhileSpeaking();
        presser.join();
        while (console::keyAvailable()) console::getKey();   // the reader takes the key
        r.keyNs = static_cast<double>(keyAt);
        r.handNs = static_cast<double>(steadyNs());
        if (r.echo) {
            speech::speakText(letter);
            sound::waitWhileSpeaking();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        result.push_back(r);
    }
    return result;
}

// ---- figures ----

struct Figures {
    std::vector<double> silent, next;
    int quietAtKey = 0, missing = 0;
};

Figures measure(bench::MonitorRecorder& recorder, const std::vector<Run>& runs, double sinkMs) {
    Figures f;
    for (const Run& r : runs) {
        if (!r.echo) {
            auto stop = recorder.stopIn(r.startNs + 200 * ms, r.keyNs, r.keyNs + 250 * ms);
            if (!stop.sounded) {
                ++f.missing;
                continue;
            }
            // A key between two words finds the voice already quiet.
            if (stop.silentNs < r.keyNs) ++f.quietAtKey;
            f.silent.push_back(std::max(0.0, (stop.silentNs - r.keyNs) / ms + sinkMs));
        } else {
            // Before the next run's reading begins.
            double next = recorder.nextSoundNs(r.handNs, r.handNs + 750 * ms);
            if (next < 0) {
                ++f.missing;
                continue;
            }
            f.next.push_back((next - r.keyNs) / ms + sinkMs);
        }
    }
    return f;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, std::vector<double> v) {
    if (v.empty()) {
        std::printf("  %-22s no figure\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("  %-22s median %7.1f ms   p95 %7.1f ms   max %7.1f ms\n", what, v[v.size() / 2],
                v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back());
}

// The sink's configured latency, read while something plays.
std::thread readSinkLatency(double& into) {
    return std::thread([&into] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        into = bench::PrivateSoundServer::configuredSinkLatencyMs();
    });
}

int measureAll(const char* self, int runs, const std::vector<std::string>& chosen) {
    bench::PrivateSoundServer server;
    bench::MonitorRecorder recorder;
    if (!bench::startMonitoredServer(server, recorder)) return 1;
    struct Voice {
        const char* name;
        int kind;   // -1: the built-in voice; 0: espeak-ng's own playback
        Figures figures;
        double sinkMs = 0;
    } voices[] = {{"built-in diphone voice", -1, {}}, {"engine (kind 3)", 3, {}}, {"espeak-ng in the program (kind 54)", 54, {}},
                  {"espeak-ng's own playback", 0, {}}};

    bench::startSoundConsole();
    speech::startUp();
    if (int code = speech::startSpeech(0, ""); code != 0) {
        std::fprintf(stderr, "the built-in voice does not start: %s\n", speech::speechFailureReason(code).c_str());
        return 1;
    }
    // The device's period, which the figures include; naming it also links our sound module in.
    platform::audio::SdlPlaybackStats device = platform::audio::sdlPlaybackStats();
    std::mt19937 random(7);
    auto wanted = [&](const Voice& v) {
        std::string name = v.kind < 0 ? "builtin" : v.kind == 0 ? "peer" : std::to_string(v.kind);
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
    };
    for (Voice& v : voices) {
        if (!wanted(v)) continue;
        std::thread sink = readSinkLatency(v.sinkMs);
        std::vector<Run> runsOf;
        if (v.kind == 0) {
            runsOf = runPeer(self, runs, server);
        } else {
            if (v.kind > 0 && !speech::openServer(v.kind)) {
                sink.join();
                std::fprintf(stderr, "%s does not open\n", v.name);
                return 1;
            }
            runsOf = runOurs(runs, random);
        }
        sink.join();
        v.figures = measure(recorder, runsOf, v.sinkMs);
    }
    std::printf("%d stops per voice and figure, a key 700..1300 ms into a reading, timed at the null sink's monitor "
                "plus the sink's configured latency:\n", runs);
    device = platform::audio::sdlPlaybackStats();
    if (device.rate) std::printf("our device: %u Hz, %d frames per period (%.1f ms)\n", device.rate, device.periodSamples,
                                 1000.0 * device.periodSamples / device.rate);
    double reference = median(voices[2].figures.next);
    for (const Voice& v : voices) {
        if (!wanted(v)) continue;
        std::printf("%s (sink latency %.1f ms; quiet already at the key %d; no figure %d):\n", v.name, v.sinkMs,
                    v.figures.quietAtKey, v.figures.missing);
        report("key -> silence", v.figures.silent);
        report("key -> next sound", v.figures.next);
        if (v.kind != 54 && reference > 0)
            std::printf("  next sound: %.2f times kind 54's median\n", median(v.figures.next) / reference);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    int status;
    if (mode == "peer") status = peer(argc > 2 ? std::atoi(argv[2]) : 20);
    else status = measureAll(argv[0], argc > 1 ? std::atoi(argv[1]) : 20, std::vector<std::string>(argv + std::min(argc, 2), argv + argc));
    std::fflush(stdout);
    std::_Exit(status);
}
