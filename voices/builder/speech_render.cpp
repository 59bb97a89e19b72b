#include "speech_render.h"

#include <espeak-ng/speak_lib.h>

namespace voicebuilder {

namespace {

std::vector<std::int16_t>* collected = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && collected) collected->insert(collected->end(), wav, wav + count);
    return 0;
}

}  // namespace

bool startEngine(int options, std::string& error) {
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, options);
    if (rate != kEngineRate) {
        error = rate < 0 ? "the speech engine did not start" : "the speech engine runs at " + std::to_string(rate) + " Hz";
        if (rate >= 0) espeak_Terminate();
        return false;
    }
    if (espeak_SetVoiceByName("pt-br") != EE_OK) {
        error = "the pt-br voice is not installed";
        espeak_Terminate();
        return false;
    }
    return true;
}

bool renderSpeech(const std::string& text, int wordsPerMinute, std::vector<std::int16_t>& samples,
                  std::string& error) {
    samples.clear();
    if (!startEngine(0, error)) return false;
    bool ok = false;
    {
        espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
        espeak_SetParameter(espeakPITCH, kVoicePitch, 0);
        espeak_SetParameter(espeakRANGE, 0, 0);
        espeak_SetSynthCallback(collect);
        collected = &samples;
        espeak_ERROR r = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
        espeak_Synchronize();
        collected = nullptr;
        if (r != EE_OK)
            error = "the speech engine refused the text";
        else if (samples.empty())
            error = "the speech engine produced no sound";
        else
            ok = true;
    }
    espeak_Terminate();
    return ok;
}

}  // namespace voicebuilder
