#include "servers/dispatch.h"

#include "console/pumps.h"
#include "formats/codepage.h"
#include "platform/sound_log.h"
#include "platform/speech/engine_modes.h"
#include "platform/speech/voice_object.h"
#include "servers/engine_server.h"
#include "servers/voice_server.h"
#include "tts/engine.h"

namespace servers {

namespace {
constexpr std::uint16_t openIdleWaitMs = 50;

int storedKind = kind::engineModes;
bool engineFailed = false;   // the TTS engine could not say the last text

VoiceServer* voiceServerOf(int k) {
    if (k == kind::voiceObjects) return &desktopVoices();
    if (k == kind::runtimeVoices) return &runtimeVoices();
    return nullptr;
}
}  // namespace

bool serverOpen(int voice, int speed, int pitch, const std::string& file, int k) {
    storedKind = k;
    engineFailed = false;
    bool opened;
    if (k == kind::ttsEngine) {
        opened = tts::ttsOpen(voice, speed, pitch, file);
    } else if (VoiceServer* v = voiceServerOf(k)) {
        opened = v->open(voice, speed, pitch, file);
    } else {
        opened = engineModes().open(voice, speed, pitch, file);
    }
    if (opened)
        while (serverBusy(1)) console::sleepPump(openIdleWaitMs);
    return opened;
}

void serverClose() {
    if (storedKind == kind::ttsEngine) {
        tts::ttsClose();
        return;
    }
    if (VoiceServer* v = voiceServerOf(storedKind)) v->close();
    else engineModes().close();
}

bool serverSpeak(const std::string& text) {
    platform::logSound("server", text);
    if (storedKind == kind::ttsEngine) {
        engineFailed = !tts::ttsSpeak(text);
        return !engineFailed;
    }
    if (VoiceServer* v = voiceServerOf(storedKind)) return v->speak(text);
    engineModes().speak(text);
    return true;
}

std::string serverFailure() {
    if (storedKind == kind::ttsEngine)
        return engineFailed ? "the TTS engine's voice can no longer be read: " + tts::ttsLostVoice() : "";
    if (VoiceServer* v = voiceServerOf(storedKind); v && v->lost())
        return storedKind == kind::voiceObjects ? "the desktop speech service went away or stopped answering"
                                                : "the in-process speech engine stopped";
    return "";
}

std::string serverOpenFailure(int k) {
    if (k == kind::ttsEngine) return tts::engineOpenFailure();
    if (k == kind::voiceObjects) return platform::speech::voiceClassMissing(platform::speech::desktopVoiceClass);
    if (k == kind::runtimeVoices) return platform::speech::voiceClassMissing(platform::speech::runtimeVoiceClass);
    return "no engine mode of kind " + std::to_string(k) + " can be opened";
}

void serverAbandon() {
    if (storedKind == kind::ttsEngine) {
        tts::ttsStop();
        tts::engineClose();
    } else if (VoiceServer* v = voiceServerOf(storedKind)) {
        v->abandon();
    } else {
        engineModes().close();
    }
    engineFailed = false;
}

bool serverBusy(int what) {
    console::pumpMessages();
    if (storedKind == kind::ttsEngine) return tts::ttsBusy();
    if (VoiceServer* v = voiceServerOf(storedKind)) return v->busy();
    return engineModes().busy(what);
}

void serverStop() {
    if (storedKind == kind::ttsEngine) {
        tts::ttsStop();
        return;
    }
    if (VoiceServer* v = voiceServerOf(storedKind)) v->stop();
    else engineModes().stop();
}

std::vector<std::string> serverVoices(int k) {
    namespace speech = platform::speech;
    std::vector<std::string> names;
    if (k == kind::ttsEngine) {
        // One voice, the settings' own: listed when the engine starts with it.
        const bool wasOpen = tts::engineOpen();
        if (wasOpen || tts::ttsOpen(0, 0, 0, "")) {
            names.push_back(formats::cp1252ToUtf8(tts::engineSettings().voiceDatabase) + " (pt-br)");
            if (!wasOpen) tts::engineClose();
        }
        return names;
    }
    if (k == kind::voiceObjects || k == kind::runtimeVoices) {
        auto voice = speech::createVoiceObject(k == kind::voiceObjects ? speech::desktopVoiceClass
                                                                        : speech::runtimeVoiceClass);
        if (auto tokens = voice ? voice->getVoices() : nullptr) {
            for (int i = 0, n = tokens->count(); i < n; ++i) {
                speech::VoiceToken t = tokens->item(i);
                names.push_back(t.language.empty() ? t.description : t.description + " (" + t.language + ")");
            }
        }
        return names;
    }
    if (auto modes = speech::createEngineEnumerator()) {
        modes->reset();
        speech::EngineModeInfo mode;
        while (modes->next(mode) == speech::EngineEnumerator::Next::mode)
            names.push_back(mode.modeName + " (" + mode.language + ")");
    }
    return names;
}

}  // namespace servers
