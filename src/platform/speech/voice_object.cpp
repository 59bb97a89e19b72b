#include "platform/speech/voice_object.h"

#include "platform/speech/desktop_voice.h"
#include "platform/speech/engine_voice.h"

namespace platform::speech {

const char* const desktopVoiceClass = "{96749377-3391-11D2-9EE3-00C04F797396}";
const char* const runtimeVoiceClass = "{D941651C-44E6-4C17-BADF-C36826FC3424}";

std::unique_ptr<VoiceObject> createVoiceObject(const std::string& classId) {
    if (classId == desktopVoiceClass) return makeDesktopVoice();
    if (classId == runtimeVoiceClass) return makeEngineVoice();
    return nullptr;
}

}  // namespace platform::speech
