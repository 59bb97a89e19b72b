#include "platform/speech/engine_voice.h"

#include <cmath>

#include "formats/codepage.h"
#include "platform/speech/completion.h"
#include "platform/speech/engine_speaker.h"

namespace platform::speech {

namespace {

class EngineVoiceObject : public VoiceObject, private CompletionHandle {
public:
    std::unique_ptr<VoiceTokens> getVoices() override {
        std::vector<VoiceToken> tokens;
        for (const EngineVoice& v : engineVoices()) tokens.push_back({v.identifier, v.name, v.language});
        return std::make_unique<VoiceTokenList>(std::move(tokens));
    }
    bool setVoice(const VoiceToken& voice) override {
        request_.voice = voice.id;
        return true;
    }
    bool setRate(int rate) override {
        if (rate < -10 || rate > 10) return false;
        request_.wordsPerMinute = engineWordsPerMinute(rate);
        return true;
    }
    CompletionHandle& speakCompleteEvent() override { return *this; }

    bool speak(const std::string& text, unsigned flags) override {
        if (flags & speakPurgeBeforeSpeak) speaker_.purge();
        // A blank spoken to purge is over once the purge is: nothing is left to hear.
        // Other texts are always spoken asynchronously here; busy tests tell the end.
        if ((flags & speakPurgeBeforeSpeak) && text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
        SynthesisRequest request = request_;
        request.utf8Text = formats::cp1252ToUtf8(text);
        return speaker_.speak(request) != 0;
    }

    bool openOutputFile(const std::string& path) override {
        auto file = makeFileDestination(path);
        if (!file) return false;
        speaker_.setDestination(std::move(file));
        return true;
    }
    void closeOutputFile() override {
        speaker_.destination().flush();
        speaker_.setDestination(nullptr);
    }

private:
    bool wait(unsigned milliseconds) override {
        return waitForCompletion([this] { return speaker_.idle(); }, milliseconds);
    }

    EngineSpeaker speaker_;
    SynthesisRequest request_;
};
}  // namespace

int engineWordsPerMinute(int rate) {
    int wpm = static_cast<int>(std::lround(175.0 * std::pow(3.0, rate / 10.0)));
    return wpm < engineMinimumWpm ? engineMinimumWpm : wpm > engineMaximumWpm ? engineMaximumWpm : wpm;
}

std::unique_ptr<VoiceObject> makeEngineVoice() {
    if (!engineAvailable()) return nullptr;
    return std::make_unique<EngineVoiceObject>();
}

}  // namespace platform::speech
