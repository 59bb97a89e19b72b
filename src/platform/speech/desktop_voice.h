// The desktop's speech service (speech-dispatcher, through libspeechd) as a voice
// object (the desktop voice class). The service plays the sound itself.
#pragma once

#include <memory>

#include "platform/speech/voice_object.h"

namespace platform::speech {

// Null when the library is missing or no service answers. With no address configured
// (SPEECHD_ADDRESS), the library may start the user's own service, as screen readers
// rely on; with one, only that address is tried.
std::unique_ptr<VoiceObject> makeDesktopVoice();

}  // namespace platform::speech
