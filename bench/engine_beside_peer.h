// What the engine benchmarks share: our engine opened in a headless world, and
// espeak-ng's Brazilian voice beside it in the same process, handing its samples to
// `callback`. False (and why, on stderr) when either cannot start.
#pragma once

#include <cstdio>

#include <espeak-ng/speak_lib.h>

#include "console/screen.h"
#include "platform/headless/world.h"
#include "tts/engine.h"

namespace bench {

inline bool startEngineBesidePeer(tts::Engine& engine, t_espeak_callback* callback) {
    platform::headless::resetWorld();
    console::startUp();
    if (!engine.ttsOpen(0, 0, 0, "")) {
        std::fprintf(stderr, "the engine cannot start: %s\n", engine.engineOpenFailure().c_str());
        return false;
    }
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) < 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
        std::fprintf(stderr, "espeak-ng cannot start\n");
        return false;
    }
    espeak_SetSynthCallback(callback);
    return true;
}

}  // namespace bench
