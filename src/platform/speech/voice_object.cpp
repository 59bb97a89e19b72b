#include "platform/speech/voice_object.h"

#include "platform/speech/desktop_voice.h"
#include "platform/speech/engine_voice.h"
#include "platform/translation.h"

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
        return tr("no desktop speech service answers, or its client library libspeechd.so.2 is missing");
    if (classId == runtimeVoiceClass) return tr("the in-process speech engine (libespeak-ng) cannot start");
    return tr("no voice class %s here", {classId});
}

}  // namespace platform::speech
