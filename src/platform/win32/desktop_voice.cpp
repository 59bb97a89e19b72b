// The desktop's own voices on Windows: the system's voice objects would be opened
// here. None is built yet, so the kind that asks for them opens nothing and speech
// stays with the built-in voice.
#include "platform/speech/desktop_voice.h"

namespace platform::speech {

std::unique_ptr<VoiceObject> makeDesktopVoice() { return nullptr; }

}  // namespace platform::speech
