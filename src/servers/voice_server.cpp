#include "servers/voice_server.h"

#include "console/pumps.h"
#include "platform/platform.h"

namespace servers {

namespace {
namespace speech = platform::speech;
constexpr std::uint32_t wakeUpMessage = 2980;
constexpr unsigned busyWaitMs = 20;
constexpr std::uint16_t stopSettleMs = 50;
constexpr std::uint16_t settleStepMs = 5;
constexpr std::uint16_t closeWaitMs = 300;
}  // namespace

bool VoiceServer::open(int voice, int rate, int, const std::string& file) {
    auto created = speech::createVoiceObject(voiceClass_);
    if (!created) return false;
    std::unique_ptr<speech::VoiceTokens> tokens = created->getVoices();
    if (!tokens || tokens->empty()) {
        failedVoice_ = std::move(created);
        return false;
    }
    // The first voice is there whenever any is: only a later one needs the count.
    if (voice < 1 || (voice > 1 && voice > tokens->count())) {
        voice = 1;
        rate = 0;   // an invalid voice also resets the rate
    }
    created->setVoice(tokens->item(voice - 1));
    created->setRate(rate);   // refused: the voice keeps its own rate
    completion_ = &created->speakCompleteEvent();
    fileStream_ = false;
    if (!file.empty()) {
        if (!created->openOutputFile(file)) {
            completion_ = nullptr;
            failedVoice_ = std::move(created);
            return false;
        }
        fileStream_ = true;
    }
    voice_ = std::move(created);
    return true;
}

bool VoiceServer::speak(const std::string& text) {
    if (!voice_) return true;   // nothing open, nothing failed: the text goes nowhere, as before an open
    if (voice_->lost()) return false;
    return voice_->speak(text.empty() ? " " : text, speech::speakAsync | speech::speakIsNotXml);
}

bool VoiceServer::busy(int) {
    if (!completion_) return false;
    // With a key queued the caller is about to stop the speech: asking must not delay
    // the silence by the wait.
    if (completion_->wait(console::keyAvailable() ? 0 : busyWaitMs)) return false;
    if (console::consoleWindow) platform::postMessage(console::consoleWindow, wakeUpMessage, 0, 0);
    return true;
}

void VoiceServer::stop() {
    if (!voice_) return;
    voice_->speak(" ", speech::speakPurgeBeforeSpeak);
    // A voice still letting go of its sound gets a moment to settle. One that has let
    // go (the purge is synchronous, so that is the rule) is not kept waiting: the next
    // text, the echo of the very key that stopped it, follows at once.
    for (std::uint16_t waited = 0; waited < stopSettleMs && completion_ && !completion_->wait(0); waited += settleStepMs)
        console::sleepPump(settleStepMs);
}

void VoiceServer::close() {
    if (!voice_) return;
    while (busy(0)) console::sleepPump(closeWaitMs);
    if (fileStream_) voice_->closeOutputFile();
    fileStream_ = false;
    completion_ = nullptr;
    voice_.reset();
}

void VoiceServer::abandon() {
    fileStream_ = false;
    completion_ = nullptr;
    voice_.reset();   // a service that stopped answering is not asked to close (desktop_voice)
}

std::string VoiceServer::openFailure(int) const { return speech::voiceClassMissing(voiceClass_); }

std::vector<std::string> VoiceServer::voices() {
    std::vector<std::string> names;
    auto voice = speech::createVoiceObject(voiceClass_);
    if (auto tokens = voice ? voice->getVoices() : nullptr) {
        for (int i = 0, n = tokens->count(); i < n; ++i) {
            speech::VoiceToken t = tokens->item(i);
            names.push_back(t.language.empty() ? t.description : t.description + " (" + t.language + ")");
        }
    }
    return names;
}

VoiceServer& desktopVoices() {
    static VoiceServer server(speech::desktopVoiceClass, "the desktop speech service went away or stopped answering");
    return server;
}

VoiceServer& runtimeVoices() {
    static VoiceServer server(speech::runtimeVoiceClass, "the in-process speech engine stopped");
    return server;
}

}  // namespace servers
