#include "unit_render.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

#include "speech_render.h"

namespace unitbuilder {

namespace {

Rendering* collected = nullptr;

int collect(short* wav, int count, espeak_EVENT* events) {
    if (!collected) return 0;
    if (wav && count > 0) collected->samples.insert(collected->samples.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_PHONEME) {
            char name[9] = {};
            std::memcpy(name, e->id.string, 8);
            collected->events.push_back({name, e->sample});
        } else if (e->type == espeakEVENT_END) {
            collected->events.push_back({"", e->sample});  // a pause or the end of a clause
        }
    }
    return 0;
}

// Speaks `text` as given (flags as espeak_Synth takes them).
bool render(const std::string& text, unsigned flags, const Voice& voice, Rendering& out, std::string& error) {
    out = {};
    if (!voicebuilder::startEngine(espeakINITIALIZE_PHONEME_EVENTS, error)) return false;
    bool ok = false;
    {
        espeak_SetParameter(espeakRATE, voice.wordsPerMinute, 0);
        espeak_SetParameter(espeakPITCH, voice.pitch, 0);
        espeak_SetParameter(espeakRANGE, 0, 0);
        espeak_SetSynthCallback(collect);
        collected = &out;
        espeak_ERROR r = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
        espeak_Synchronize();
        collected = nullptr;
        out.events.push_back({"END", static_cast<long>(out.samples.size())});
        if (r != EE_OK)
            error = "the speech engine refused " + text;
        else if (out.samples.empty())
            error = "the speech engine said nothing for " + text;
        else
            ok = true;
    }
    espeak_Terminate();
    return ok;
}

}  // namespace

bool renderPhonemes(const std::string& phonemes, const Voice& voice, Rendering& out, std::string& error) {
    return render("[[" + phonemes + "]]", espeakCHARS_UTF8 | espeakPHONEMES, voice, out, error);
}

bool renderText(const std::string& text, const Voice& voice, Rendering& out, std::string& error) {
    return render(text, espeakCHARS_UTF8, voice, out, error);
}

}  // namespace unitbuilder
