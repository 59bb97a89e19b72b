#include "servers/tts_server.h"

#include "formats/codepage.h"
#include "tts/engine.h"

namespace servers {

bool TtsServer::open(int voice, int speed, int pitch, const std::string& file) {
    failed_ = false;
    return tts::ttsOpen(voice, speed, pitch, file);
}

void TtsServer::close() { tts::ttsClose(); }

bool TtsServer::speak(const std::string& text) {
    failed_ = !tts::ttsSpeak(text);
    return !failed_;
}

bool TtsServer::busy(int) { return tts::ttsBusy(); }

void TtsServer::stop() { tts::ttsStop(); }

std::string TtsServer::failure() const {
    return failed_ ? "the TTS engine's voice can no longer be read: " + tts::ttsLostVoice() : "";
}

void TtsServer::abandon() {
    tts::ttsStop();
    tts::engineClose();
    failed_ = false;
}

std::string TtsServer::openFailure(int) const { return tts::engineOpenFailure(); }

std::vector<std::string> TtsServer::voices() {
    // One voice, the settings' own: listed when the engine starts with it.
    std::vector<std::string> names;
    const bool wasOpen = tts::engineOpen();
    if (wasOpen || tts::ttsOpen(0, 0, 0, "")) {
        names.push_back(formats::cp1252ToUtf8(tts::engineSettings().voiceDatabase) + " (pt-br)");
        if (!wasOpen) tts::engineClose();
    }
    return names;
}

TtsServer& ttsEngine() {
    static TtsServer server;
    return server;
}

}  // namespace servers
