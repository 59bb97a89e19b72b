// synth_bench: CPU time of our translator and diphone synthesizer making the sound of
// a 200-word text, beside the speech engine synthesizing the same text, in one run.
// Both only make samples: ours go to the headless world's device in virtual time, the
// engine's to a callback. Reports the CPU seconds of each and their ratio.
//
//   build/bin/synth_bench [RUNS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <espeak-ng/speak_lib.h>

#include "audio/wav_player.h"
#include "console/screen.h"
#include "diphone/synthesizer.h"
#include "diphone/translator.h"
#include "platform/headless/capture.h"
#include "formats/codepage.h"
#include "platform/headless/world.h"
#include "platform/platform.h"
#include "speech/control.h"

namespace {
const char* const text =
    "O criador de ícones pergunta pelo programa que o atalho vai abrir, pelo nome do ícone, pela pasta de trabalho "
    "e por uma tecla de atalho, e grava o atalho na área de trabalho do usuário. Cada pergunta é falada em voz alta "
    "e cada tecla digitada é repetida pela voz, para que a pessoa cega saiba sempre onde está e o que escreveu. "
    "Qualquer tecla cala a fala no mesmo instante, e a tecla fica guardada para a próxima leitura. A lista de "
    "arquivos também fala: as setas andam pelos nomes, a barra de espaço marca um arquivo, e a tecla de função cinco "
    "procura pela primeira letra. O editor de linha lê a palavra seguinte, a linha inteira, a posição do cursor e "
    "até os tons de telefone dos números digitados. As cores da tela, o tamanho da letra e o teclado braille vêm do "
    "arquivo de configuração, que o usuário pode copiar para a sua pasta e mudar como quiser. Tudo isso funciona "
    "sem rede, sem servidor de fala e sem nenhum programa de fora, com a voz gravada e as regras de pronúncia "
    "escritas para o português do Brasil, numa janela própria ou no terminal, com o mesmo som e as mesmas teclas.";

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long engineSamples = 0;
int collect(short*, int count, espeak_EVENT*) {
    engineSamples += count;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    int words = 0;
    for (const char* p = text; *p; ++p) words += (*p == ' ');
    std::printf("%d words, %d runs each\n", words + 1, runs);

    platform::headless::resetWorld();
    platform::audio::keepCapture(platform::audio::CaptureKeep::everything);
    console::startUp();
    speech::startUp();
    speech::speechInit(3, "");
    std::string core = formats::utf8ToCp1252(text);
    std::size_t ourBytes = 0;
    double start = cpuSeconds();
    for (int i = 0; i < runs; ++i) {
        platform::audio::clearCapture();
        diphone::speakPhonetic(diphone::translateText(core), 0);
        ourBytes = 0;
        for (const auto& b : platform::audio::capturedBlocks()) ourBytes += b.bytes.size();
    }
    double ours = (cpuSeconds() - start) / runs;

    espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    espeak_SetVoiceByName("pt-br");
    espeak_SetSynthCallback(collect);
    start = cpuSeconds();
    for (int i = 0; i < runs; ++i) {
        engineSamples = 0;
        espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
    }
    double engine = (cpuSeconds() - start) / runs;
    espeak_Terminate();

    std::printf("ours:   %.4f s CPU for %.1f s of sound\n", ours, static_cast<double>(ourBytes) / 11025.0);
    std::printf("engine: %.4f s CPU for %.1f s of sound\n", engine, static_cast<double>(engineSamples) / 22050.0);
    std::printf("engine / ours = %.1f\n", engine / ours);
    audio::resetWavPlayer();
    return 0;
}
