// tts_first_chunk_bench: how soon the Portuguese engine is heard, for a 30-word
// sentence: from the text handed to ttsSpeak to its first audible sample (above -40 dB
// of full scale) as a device playing the chunks from the first hand-over would sound it
// (front end, synthesis of the first half second, and any silence before the speech),
// beside espeak-ng's time from its synthesis call to its first audible sample the same
// way, in one run. The sound goes to the headless world's device; the figures are
// wall-clock medians.
//
//   build/bin/tts_first_chunk_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <espeak-ng/speak_lib.h>

#include "console/screen.h"
#include "formats/byte_order.h"
#include "formats/riff.h"
#include "formats/codepage.h"
#include "platform/headless/world.h"
#include "engine_beside_peer.h"
#include "tts/engine.h"
#include "tts/letter_to_phoneme.h"
#include "tts/phoneme_timing.h"
#include "tts/preprocessing.h"
#include "tts/prosody.h"

namespace {
using Clock = std::chrono::steady_clock;

const char* const sentence =
    "Cada pergunta do criador de ícones é falada em voz alta, e qualquer tecla cala a fala no mesmo instante, "
    "para que a pessoa saiba sempre onde está e o que escreveu.";

// Where the first audible sample of a stream is heard: samples arrive in blocks, and
// a device starts sounding at the first block and plays on at the stream's rate, so a
// sample is heard when its block has arrived and the samples before it have played.
struct FirstSound {
    explicit FirstSound(int r) : rate(r) {}
    int rate;
    long samples = 0;  // so far
    Clock::time_point start, heard;
    bool found = false;
    void reset() { samples = 0, found = false; }
    void block(const std::int16_t* s, long n) {
        const Clock::time_point now = Clock::now();
        if (samples == 0) start = now;
        for (long i = 0; i < n && !found; ++i)
            if (s[i] > 327 || s[i] < -327) {
                found = true;
                auto played = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                    static_cast<double>(samples + i) / rate));
                heard = std::max(now, start + played);
            }
        samples += n;
    }
};

FirstSound ours(16000), peers(22050);

int engineCallback(short* wav, int count, espeak_EVENT*) {
    if (count > 0 && wav) peers.block(wav, count);
    return peers.found ? 1 : 0;   // the rest is not needed
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

// Every chunk the engine hands over passes here first (the link wraps the player's call).
extern "C" void __real__ZN5audio13playWavBufferEPKhm(const std::uint8_t* image, std::size_t size);
extern "C" void __wrap__ZN5audio13playWavBufferEPKhm(const std::uint8_t* image, std::size_t size) {
    if (!ours.found && size > formats::wavHeaderSize) {
        std::vector<std::int16_t> s((size - formats::wavHeaderSize) / 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<std::int16_t>(formats::getLittle16(image + formats::wavHeaderSize + 2 * i));
        ours.block(s.data(), static_cast<long>(s.size()));
    }
    __real__ZN5audio13playWavBufferEPKhm(image, size);
}

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    int words = 1;
    for (const char* p = sentence; *p; ++p) words += *p == ' ';
    std::printf("%d words, %d runs each\n", words, runs);

    tts::Engine engine;
    if (!bench::startEngineBesidePeer(engine, engineCallback)) return 1;
    std::string text = formats::utf8ToCp1252(sentence);
    auto oursOnce = [&]() {
        ours.reset();
        auto start = Clock::now();
        engine.ttsSpeak(text);
        if (!ours.found) std::exit(1);
        engine.ttsStop();
        return ms(ours.heard - start);
    };
    auto peerOnce = [&]() {
        peers.reset();
        auto start = Clock::now();
        espeak_Synth(sentence, std::char_traits<char>::length(sentence) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                     nullptr, nullptr);
        if (!peers.found) std::exit(1);
        return ms(peers.heard - start);
    };
    // Warm: blocks of runs of one, then of the other, in turn, so that both meet the
    // same load and clock speed; the first run of a block warms the caches and is not
    // counted. Cold: single runs in turn, each after the other has filled the caches,
    // as when speech follows other work.
    // Fewer runs than a block (a run under a profiler, which counts the second call of
    // each): the runs of one, then the other, and nothing more.
    constexpr int block = 20;
    std::vector<double> ours, peer, coldOurs, coldPeer;
    if (runs < block) {
        for (int i = 0; i < runs; ++i) ours.push_back(oursOnce());
        for (int i = 0; i < runs; ++i) peer.push_back(peerOnce());
    }
    for (int done = 0; runs >= block && done < runs; done += block) {
        oursOnce();
        for (int i = 0; i < block; ++i) ours.push_back(oursOnce());
        peerOnce();
        for (int i = 0; i < block; ++i) peer.push_back(peerOnce());
    }
    for (int i = 0; runs >= block && i < runs; ++i) {
        coldOurs.push_back(oursOnce());
        coldPeer.push_back(peerOnce());
    }
    espeak_Terminate();
    // Of that, the front end alone (text to phoneme lines).
    std::vector<double> front;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        const tts::FrontEnd& f = engine.engineTables();
        auto lines = tts::timePhonemes(
            f.prosody, f.rules.buildPhonemeList(f.prosody.choosePatterns(f.prosody.tagWords(tts::preprocessText(text, f.abbreviations)))),
            1.0, 0.8);
        front.push_back(ms(Clock::now() - start));
        if (lines.empty()) return 1;
    }
    engine.ttsClose();

    double o = median(ours), p = median(peer);
    double oMin = *std::min_element(ours.begin(), ours.end()), pMin = *std::min_element(peer.begin(), peer.end());
    std::printf("engine: text to first audible sample    %8.3f ms median, %8.3f ms fastest\n", o, oMin);
    std::printf("  of which the front end                %8.3f ms median\n", median(front));
    std::printf("espeak-ng: text to first audible sample %8.3f ms median, %8.3f ms fastest\n", p, pMin);
    std::printf("ours / peer = %.3f median, %.3f fastest (target <= 2)\n", o / p, oMin / pMin);
    if (!coldOurs.empty()) {
        double co = median(coldOurs), cp = median(coldPeer);
        std::printf("cold caches: engine %.3f ms, espeak-ng %.3f ms median, ours / peer = %.3f\n", co, cp, co / cp);
    }
    return 0;
}
