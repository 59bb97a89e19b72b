#include "servers/engine_server.h"

#include "audio/wav_player.h"
#include "console/pumps.h"
#include "platform/platform.h"
#include "platform/translation.h"

namespace servers {

namespace {
namespace speech = platform::speech;
constexpr std::size_t longestText = 63999;
constexpr std::uint16_t queuedTextWaitMs = 20;
constexpr std::uint16_t settleAfterResetMs = 200;

bool blankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

void TTSNotifySink::audioStart() { server_.playing_ = true; }
void TTSNotifySink::audioStop() { server_.playing_ = false; }
void TTSBufNotifySink::textDataDone() {
    if (server_.pendingCount_ > 0) --server_.pendingCount_;
}
void TTSBufNotifySink::textDataStarted() { ++server_.pendingCount_; }

bool EngineServer::open(int voice, int speed, int pitch, const std::string& file) {
    if (voice == 0) voice = 1;
    // Engines may change the current directory while they load; the program's stays.
    std::string directory = platform::currentDirectory();
    bool opened = openInCurrentDirectory(voice, speed, pitch, file);
    platform::setCurrentDirectory(directory);
    return opened;
}

bool EngineServer::openInCurrentDirectory(int voice, int speed, int pitch, const std::string& file) {
    if (file.empty()) {
        audio_ = speech::EngineAudio::multimediaDevice();
    } else {
        audio_ = speech::EngineAudio::file();
        if (audio_->set(file, 1) != 0) {
            audio_.reset();
            return false;
        }
    }
    enumerator_ = modes_();
    if (!enumerator_) {
        audio_.reset();
        return false;
    }
    enumerator_->reset();
    // The list is asked voice-number times; once exhausted it delivers nothing more,
    // and the last mode found stays the one selected.
    speech::EngineModeInfo mode;
    bool any = false;
    for (int i = 0; i < voice; ++i) {
        speech::EngineModeInfo next;
        speech::EngineEnumerator::Next got = enumerator_->next(next);
        if (got == speech::EngineEnumerator::Next::failed) {
            any = false;   // a list that fails part-way names no mode
            break;
        }
        if (got == speech::EngineEnumerator::Next::none) break;
        mode = next;
        any = true;
    }
    engine_ = any ? enumerator_->select(mode.modeId, *audio_) : nullptr;
    if (!engine_) {
        audio_.reset();
        enumerator_.reset();
        return false;
    }
    bufferSink_ = std::make_unique<TTSBufNotifySink>(*this);
    engineSink_ = std::make_unique<TTSNotifySink>(*this);
    pendingCount_ = 0;
    playing_ = false;
    if (!engine_->registerSink(engineSink_.get(), registrationKey_)) {
        close();
        return false;
    }
    if (speech::EngineAttributes* attributes = engine_->attributes()) {
        if (speed != 0) attributes->speedSet(static_cast<std::uint32_t>(speed));
        if (pitch != 0) attributes->pitchSet(static_cast<std::uint16_t>(pitch));
    }
    return true;
}

bool EngineServer::speak(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && blankOrControl(text[first])) ++first;
    while (last > first && blankOrControl(text[last - 1])) --last;
    if (first == last) return true;
    std::string t = text.substr(first, last - first);
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') t += '.';   // a lone digit is read as a number
    if (!engine_ || (audio::wavSwitches().wavStopOnKey && console::keyAvailable())) return true;
    if (pendingCount_ > 0) console::sleepPump(queuedTextWaitMs);
    if (t.size() > longestText) t.resize(longestText);
    if (!engine_->textData(t, bufferSink_.get())) stop();
    return true;
}

bool EngineServer::busy(int mode) { return mode == 1 ? pendingCount_ > 0 : pendingCount_ > 0 || playing_; }

void EngineServer::stop() {
    // Silence first, then let the engine's last notices come in: a key must cut the
    // sound at once. Text still queued is dropped too, or it would start to sound
    // right after the stop.
    if ((playing_ || pendingCount_ > 0) && engine_) {
        engine_->audioReset();
        console::sleepPump(settleAfterResetMs);
    }
    playing_ = false;
    pendingCount_ = 0;
}

void EngineServer::close() {
    if (audio_ && audio_->isFile()) audio_->flush();
    if (engine_ && engineSink_) engine_->unregisterSink(registrationKey_);
    engine_.reset();
    engineSink_.reset();
    bufferSink_.reset();
    enumerator_.reset();
    audio_.reset();
}

std::string EngineServer::openFailure(int kind) const {
    return platform::tr("no engine mode of kind %s can be opened", {std::to_string(kind)});
}

std::vector<std::string> EngineServer::voices() {
    std::vector<std::string> names;
    if (auto modes = modes_()) {
        modes->reset();
        speech::EngineModeInfo mode;
        while (modes->next(mode) == speech::EngineEnumerator::Next::mode)
            names.push_back(mode.modeName + " (" + mode.language + ")");
    }
    return names;
}

EngineServer& engineModes() {
    static EngineServer server;
    return server;
}

}  // namespace servers
