// tts_dropout_bench: dropouts in the Portuguese engine's speech beside espeak-ng's, in
// one run, on the same ordinary sentences: runs of 1 to 25 ms of exact zeros with voice
// on both sides (voices/mbrola/zero_runs.h, the measure the voice builder refuses a
// diphone by), counted over every sentence, and per second of speech. Beside them, the
// edges of each utterance: where the first audible sample comes (above -40 dB of full
// scale) and how much silence follows the last.
//
//   build/bin/tts_dropout_bench [-v] [--goals]
//     -v: every sentence, and where its dropouts are; --goals: ends with 1 when the
//     engine has more dropouts than espeak-ng
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <espeak-ng/speak_lib.h>

#include "../voices/mbrola/zero_runs.h"
#include "console/screen.h"
#include "formats/codepage.h"
#include "platform/headless/world.h"
#include "engine_beside_peer.h"
#include "tts/engine.h"

namespace {

// Vowels before nasals, taps, laterals, fricatives and glides, as everyday speech has them.
const char* const sentences[] = {
    "Cada pergunta do criador de ícones é falada em voz alta.",
    "O meu irmão trabalha na farmácia perto da praça.",
    "Amanhã a família vai viajar para o interior.",
    "Qualquer tecla cala a fala no mesmo instante.",
    "Ela olhou para a janela e viu a chuva cair.",
    "Escreva o nome do programa e aperte a tecla de entrada.",
    "A mulher levou o filho ao médico na terça-feira.",
    "Eu gosto de ler livros à noite, antes de dormir.",
    "O caminho mais curto passa pela avenida principal.",
    "Seu amigo chegou cedo e esperou na sala.",
    "Vamos almoçar juntos depois da reunião?",
    "O teclado, o mouse e a tela estão sobre a mesa.",
};

struct Sound {
    std::vector<std::int16_t> samples;
    int rate = 0;
};

struct Figures {
    int dropouts = 0;
    double seconds = 0;
    std::vector<double> leads, tails;
};

// Counts the dropouts of one utterance into `f`; their times (ms) into `at`.
void measure(const Sound& s, Figures& f, std::vector<long>& at) {
    const long n = static_cast<long>(s.samples.size());
    for (mbrolavoice::ZeroRun run;
         (run = mbrolavoice::zeroRunInVoice(s.samples.data(), n, s.rate, 32768.0, run.start < 0 ? 0 : run.start + run.length))
             .start >= 0;) {
        ++f.dropouts;
        at.push_back(run.start * 1000L / s.rate);
    }
    f.seconds += static_cast<double>(n) / s.rate;
    auto audible = [](std::int16_t v) { return v > 327 || v < -327; };
    auto first = std::find_if(s.samples.begin(), s.samples.end(), audible);
    auto last = std::find_if(s.samples.rbegin(), s.samples.rend(), audible);
    if (first == s.samples.end()) return;
    f.leads.push_back(1000.0 * static_cast<double>(first - s.samples.begin()) / s.rate);
    f.tails.push_back(1000.0 * static_cast<double>(last - s.samples.rbegin()) / s.rate);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

Sound* collecting = nullptr;
int collect(short* wav, int count, espeak_EVENT*) {
    if (collecting && wav && count > 0) collecting->samples.insert(collecting->samples.end(), wav, wav + count);
    return 0;
}

bool ours(tts::Engine& engine, const std::string& text, Sound& out) {
    out = {};
    out.rate = 16000;
    std::FILE* f = std::tmpfile();
    if (!f) return false;
    // At the engine's factors of speed 0 and pitch 0.
    bool ok = engine.synthesizeText(formats::utf8ToCp1252(text), f);
    long bytes = std::ftell(f);
    std::rewind(f);
    out.samples.resize(static_cast<std::size_t>(std::max(0L, bytes)) / 2);
    ok = ok && std::fread(out.samples.data(), 2, out.samples.size(), f) == out.samples.size();
    std::fclose(f);
    return ok;
}

bool peer(const std::string& text, Sound& out) {
    out = {};
    out.rate = 22050;
    collecting = &out;
    espeak_ERROR r = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    collecting = nullptr;
    return r == EE_OK && !out.samples.empty();
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false, goals = false;
    for (int i = 1; i < argc; ++i) {
        verbose = verbose || std::strcmp(argv[i], "-v") == 0;
        goals = goals || std::strcmp(argv[i], "--goals") == 0;
    }
    tts::Engine engine;
    if (!bench::startEngineBesidePeer(engine, collect)) return 1;
    Figures o, p;
    for (const char* sentence : sentences) {
        Sound a, b;
        if (!ours(engine, sentence, a) || !peer(sentence, b)) {
            std::fprintf(stderr, "could not speak: %s\n", sentence);
            return 1;
        }
        std::vector<long> atOurs, atPeer;
        measure(a, o, atOurs);
        measure(b, p, atPeer);
        if (verbose) {
            std::printf("%s\n  engine %zu:", sentence, atOurs.size());
            for (long t : atOurs) std::printf(" %ld", t);
            std::printf(" ms   espeak-ng %zu:", atPeer.size());
            for (long t : atPeer) std::printf(" %ld", t);
            std::printf(" ms\n");
        }
    }
    espeak_Terminate();
    engine.ttsClose();
    const int count = static_cast<int>(sizeof sentences / sizeof *sentences);
    std::printf("%d sentences                     dropouts   seconds   per second   first sound ms (median, most)   "
                "silence after ms (median, most)\n",
                count);
    for (auto [name, f] : {std::pair<const char*, const Figures*>{"engine", &o}, {"espeak-ng", &p}})
        std::printf("%-32s %8d %9.1f %12.3f   %14.1f %8.1f               %14.1f %8.1f\n", name, f->dropouts, f->seconds,
                    f->dropouts / std::max(f->seconds, 1e-9), median(f->leads), largest(f->leads), median(f->tails),
                    largest(f->tails));
    std::printf("engine dropouts - espeak-ng's = %d (target <= 0)\n", o.dropouts - p.dropouts);
    if (goals && o.dropouts > p.dropouts) {
        std::fprintf(stderr, "goal missed: the engine has more dropouts than espeak-ng\n");
        return 1;
    }
    return 0;
}
