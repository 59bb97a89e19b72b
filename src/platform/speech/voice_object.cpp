#include "platform/speech/voice_object.h"

#include "platform/speech/desktop_voice.h"
#include "platform/speech/engine_voice.h"

namespace platform::speech {

// Here the desktop's speech service stands for the standard class and the in-process
// engine for the runtime's.
std::unique_ptr<VoiceObject> createVoiceObject(const std::string& classId) {
    if (classId == desktopVoiceClass) return makeDesktopVoice();
    if (classId == runtimeVoiceClass) return makeEngineVoice();
    return nullptr;
}

std::string voiceClassMissing(const std::string& classId) {
    if (classId == desktopVoiceClass)
        return "no desktop speech service answers, or its client library libspeechd.so.2 is missing";
    if (classId == runtimeVoiceClass) return "the in-process speech engine (libespeak-ng) cannot start";
    return "no voice class " + classId + " here";
}

}  // namespace platform::speech
