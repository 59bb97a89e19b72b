// The in-process engine as a voice object (the runtime voice class).
#pragma once

#include <memory>

#include "platform/speech/voice_object.h"

namespace platform::speech {

// Null when the engine is not installed.
std::unique_ptr<VoiceObject> makeEngineVoice();

// A voice-object rate (-10..10) in the engine's words per minute: 175 at 0, three
// times faster at 10 and slower at -10, kept within the engine's range.
int engineWordsPerMinute(int rate);

}  // namespace platform::speech
