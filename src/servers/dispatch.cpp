#include "servers/dispatch.h"

#include "console/pumps.h"
#include "platform/sound_log.h"
#include "servers/engine_server.h"
#include "servers/speech_output.h"
#include "servers/tts_server.h"
#include "servers/voice_server.h"

namespace servers {

namespace {
constexpr std::uint16_t openIdleWaitMs = 50;

SpeechOutput& outputOf(int k) {
    if (k == kind::ttsEngine) return ttsEngine();
    if (k == kind::voiceObjects) return desktopVoices();
    if (k == kind::runtimeVoices) return runtimeVoices();
    return engineModes();
}

// The server of the kind last opened; every operation but the open goes to it.
SpeechOutput* current = &engineModes();
}  // namespace

void startUpServers() { current = &engineModes(); }

bool serverOpen(int voice, int speed, int pitch, const std::string& file, int k) {
    current = &outputOf(k);
    bool opened = current->open(voice, speed, pitch, file);
    if (opened)
        while (serverBusy(1)) console::sleepPump(openIdleWaitMs);
    return opened;
}

void serverClose() { current->close(); }

bool serverSpeak(const std::string& text) {
    platform::logSound("server", text);
    return current->speak(text);
}

std::string serverFailure() { return current->failure(); }

std::string serverOpenFailure(int k) { return outputOf(k).openFailure(k); }

void serverAbandon() { current->abandon(); }

bool serverBusy(int what) {
    console::pumpMessages();
    return current->busy(what);
}

void serverStop() { current->stop(); }

std::vector<std::string> serverVoices(int k) { return outputOf(k).voices(); }

}  // namespace servers
