// The speech servers against the bare components they are built on, side by side in
// one run:
//
//   server_bench first [RUNS]   serverSpeak -> first samples handed to our wave-out
//                               device (kind 54 and the engine-mode kind 4), against
//                               the engine's first synthesis callback carrying samples
//                               for the same text (target: at most 1.5 times)
//   server_bench stop [RUNS]    a key during speech -> the last period with samples
//                               (kinds 54 and 4), against the WAV player's figure for
//                               a recorded file (target: at most 5 ms more)
//   server_bench cancel [RUNS]  kind 5: our stop -> the service's CANCEL, against a
//                               bare libspeechd client doing the same (target: at most
//                               1.1 times); needs SPEECHD_ADDRESS (bench/server_bench.sh
//                               starts a private service on a private PulseAudio)
//
// The sound goes to SDL's disk driver (/dev/null) unless SDL_AUDIODRIVER says otherwise.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <espeak-ng/speak_lib.h>
#include <speech-dispatcher/libspeechd.h>

#include "formats/riff.h"
#include "key_and_tone.h"
#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/audio/sdl_device.h"
#include "formats/codepage.h"
#include "platform/platform.h"
#include "platform/speech/engine.h"
#include "platform/speech/voice_object.h"
#include "servers/dispatch.h"
#include "sound/sound.h"
#include "sound/state.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const text =
    "Qual o nome do ícone? Este é um texto comprido, que leva muitos segundos para ser falado do começo ao fim, "
    "para que haja tempo de interromper a fala no meio dela.";

// What the core speaks is code page 1252.
std::string spoken() { return formats::utf8ToCp1252(text); }

using bench::steadyNs;
std::int64_t nowNs() { return steadyNs(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
void report(const char* what, const std::vector<double>& v) {
    std::printf("  %-52s median %7.3f ms   max %7.3f ms\n", what, median(v), *std::max_element(v.begin(), v.end()));
}

// ---- first samples ----

std::int64_t peerFirstNs = -1;
int peerCallback(short*, int count, espeak_EVENT*) {
    if (count > 0 && peerFirstNs < 0) peerFirstNs = nowNs();
    return peerFirstNs >= 0 ? 1 : 0;   // enough: cut the rest
}
double peerFirstSamplesMs(const std::string& utf8) {
    espeak_SetSynthCallback(peerCallback);
    espeak_SetVoiceByName("roa/pt-BR");
    espeak_SetParameter(espeakRATE, 175, 0);
    peerFirstNs = -1;
    std::int64_t t0 = nowNs();
    espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    return (peerFirstNs - t0) / 1e6;
}

// serverSpeak hands the first samples over before it returns (the engine is waited
// for when nothing else is under way), so its duration is the figure.
double ourFirstSamplesMs() {
    servers::serverStop();
    std::int64_t t0 = nowNs();
    servers::serverSpeak(spoken());
    double ms = (nowNs() - t0) / 1e6;
    servers::serverStop();
    return ms;
}

int first(int runs) {
    if (!platform::speech::engineAvailable()) {
        std::fprintf(stderr, "the in-process engine is not installed\n");
        return 1;
    }
    std::string utf8 = text;
    for (int kind : {54, 4}) {
        if (!servers::serverOpen(1, 0, 0, "", kind)) {
            std::fprintf(stderr, "kind %d does not open\n", kind);
            return 1;
        }
        std::vector<double> ours, peer;
        for (int i = 0; i < runs; ++i) {
            ours.push_back(ourFirstSamplesMs());
            peer.push_back(peerFirstSamplesMs(utf8));
        }
        servers::serverClose();
        std::printf("kind %d, %d runs, the same text:\n", kind, runs);
        report("serverSpeak -> first samples at our wave-out device", ours);
        report("engine's first synthesis callback with samples", peer);
        std::printf("  ratio of medians %.2f (target <= 1.5)\n", median(ours) / median(peer));
    }
    return 0;
}

// ---- key -> silence ----

// A key pressed during the sound: from the key to the end of the last period that
// carried samples, once that period has sounded.
double silentAfterMs(std::thread& presser, const std::int64_t& keyAt) {
    presser.join();
    while (console::keyAvailable()) console::getKey();
    auto s = platform::audio::sdlPlaybackStats();
    return (s.lastDataNs - keyAt) / 1e6 + 1000.0 * s.periodSamples / s.rate;
}

int stop(int runs) {
    std::string tone = bench::writeTone(5);
    std::mt19937 random(7);
    std::vector<double> player;
    for (int i = 0; i < runs; ++i) {
        std::int64_t keyAt = 0;
        std::thread presser = bench::pressKeyAfter(300 + static_cast<int>(random() % 600), keyAt);
        audio::playWavFile(tone);
        player.push_back(silentAfterMs(presser, keyAt));
    }
    std::remove(tone.c_str());
    std::printf("a key 300..900 ms into the sound, %d runs (heard = last period with samples has sounded):\n", runs);
    report("WAV player: key -> silence", player);
    for (int kind : {54, 4}) {
        if (!servers::serverOpen(1, 0, 0, "", kind)) return 1;
        sound::state().serverActive = true;
        sound::state().serverType = kind;
        std::vector<double> ours;
        for (int i = 0; i < runs; ++i) {
            servers::serverSpeak(spoken());
            std::int64_t keyAt = 0;
            std::thread presser = bench::pressKeyAfter(300 + static_cast<int>(random() % 600), keyAt);
            sound::waitWhileSpeaking();   // as every reader waits: a key stops everything
            ours.push_back(silentAfterMs(presser, keyAt));
        }
        servers::serverClose();
        sound::state().serverActive = false;
        std::string what = "kind " + std::to_string(kind) + ": key -> silence";
        report(what.c_str(), ours);
        std::printf("  difference of medians %+.2f ms (target <= +5)\n", median(ours) - median(player));
    }
    return 0;
}

// ---- kind 5: stop -> CANCEL ----

std::mutex bareMutex;
std::condition_variable bareCancelled;
bool bareGotCancel = false;
void bareEnded(size_t, size_t, SPDNotificationType type) {
    std::lock_guard<std::mutex> lock(bareMutex);
    if (type == SPD_EVENT_CANCEL) bareGotCancel = true;
    bareCancelled.notify_all();
}

int cancel(int runs) {
    std::string utf8 = text;
    char* error = nullptr;
    SPDConnection* bare = spd_open2("kalimo-bench", "bare", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
    auto ours = platform::speech::createVoiceObject(platform::speech::desktopVoiceClass);
    if (!bare || !ours) {
        std::fprintf(stderr, "no speech service answers at SPEECHD_ADDRESS (%s)\n", error ? error : "");
        return 1;
    }
    bare->callback_cancel = bareEnded;
    bare->callback_end = bareEnded;
    spd_set_notification_on(bare, SPD_CANCEL);
    spd_set_notification_on(bare, SPD_END);
    std::vector<double> ourMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        ours->speak(spoken(), platform::speech::speakAsync | platform::speech::speakIsNotXml);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        std::int64_t t0 = nowNs();
        ours->speak(" ", platform::speech::speakPurgeBeforeSpeak);   // returns once CANCEL came
        ourMs.push_back((nowNs() - t0) / 1e6);

        bareGotCancel = false;
        spd_say(bare, SPD_MESSAGE, utf8.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        t0 = nowNs();
        spd_cancel(bare);
        std::unique_lock<std::mutex> lock(bareMutex);
        bareCancelled.wait_for(lock, std::chrono::seconds(2), [] { return bareGotCancel; });
        bareMs.push_back((nowNs() - t0) / 1e6);
    }
    spd_close(bare);
    std::printf("kind 5, %d stops 400 ms into the speech:\n", runs);
    report("our stop -> the service's CANCEL", ourMs);
    report("bare client: cancel -> CANCEL", bareMs);
    std::printf("  ratio of medians %.2f (target <= 1.1)\n", median(ourMs) / median(bareMs));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "first";
    int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    bench::startSoundConsole();
    int status = 2;
    if (mode == "first") status = first(runs);
    else if (mode == "stop") status = stop(runs);
    else if (mode == "cancel") status = cancel(runs);
    else std::fprintf(stderr, "usage: server_bench first|stop|cancel [RUNS]\n");
    std::fflush(stdout);
    std::_Exit(status);
}
