#include "servers/tts_server.h"

#include "formats/codepage.h"

namespace servers {

namespace {
std::string voiceName(const tts::Engine& engine) {
    return formats::cp1252ToUtf8(engine.engineSettings().voiceDatabase) + " (pt-br)";
}
}  // namespace

bool TtsServer::open(int voice, int speed, int pitch, const std::string& file) {
    failed_ = false;
    // Opened again without a close (a speed change): the old engine is finished first.
    engine_.reset();
    auto engine = std::make_unique<tts::Engine>();
    const bool opened = engine->ttsOpen(voice, speed, pitch, file);
    openFailure_ = engine->engineOpenFailure();
    if (opened) engine_ = std::move(engine);
    return opened;
}

void TtsServer::close() {
    if (engine_) engine_->ttsClose();
    engine_.reset();
}

bool TtsServer::speak(const std::string& text) {
    failed_ = !engine_ || !engine_->ttsSpeak(text);
    return !failed_;
}

bool TtsServer::busy(int) { return engine_ && engine_->ttsBusy(); }

void TtsServer::stop() {
    if (engine_) engine_->ttsStop();
}

std::string TtsServer::failure() const {
    if (!failed_) return "";
    return "the TTS engine's voice can no longer be read: " +
           (engine_ ? engine_->ttsLostVoice() : std::string("the synthesizer library is not loaded"));
}

void TtsServer::abandon() {
    if (engine_) engine_->ttsStop();
    engine_.reset();
    failed_ = false;
}

std::string TtsServer::openFailure(int) const { return openFailure_; }

std::vector<std::string> TtsServer::voices() {
    // One voice, the settings' own: listed when the engine starts with it.
    if (engine_) return {voiceName(*engine_)};
    tts::Engine engine;
    const bool opened = engine.ttsOpen(0, 0, 0, "");
    openFailure_ = engine.engineOpenFailure();
    if (!opened) return {};
    return {voiceName(engine)};
}

TtsServer& ttsEngine() {
    // Never destroyed: an engine still open when the program ends is not closed after
    // the synthesizer library's own statics may have gone.
    static TtsServer* const server = new TtsServer;
    return *server;
}

}  // namespace servers
