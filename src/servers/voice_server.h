// The voice-object servers: a voice chosen by its number in the service's voice list,
// the service's rate, texts spoken asynchronously and their end watched by polling
// the voice's completion handle. Two instances, each with its own state, create their
// voice from two classes: the desktop's speech service and the in-process engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/speech/voice_object.h"
#include "servers/speech_output.h"

namespace servers {

class VoiceServer : public SpeechOutput {
public:
    // `lostWhy` says in one line what stopping working means for this service.
    VoiceServer(const char* voiceClass, const char* lostWhy) : voiceClass_(voiceClass), lostWhy_(lostWhy) {}

    // Voice numbers count from 1 in the service's list; one out of the list takes the
    // first voice and rate 0. A rate the voice refuses leaves its own. With a file
    // name, speech goes to that WAV file instead of the sound device.
    bool open(int voice, int rate, int pitch, const std::string& file) override;
    // False when the text was not taken: the service is lost or refused it.
    bool speak(const std::string& text) override;
    // Any activity, whatever is asked: waits at most 20 ms for the end of speech; while
    // it has not come, the console window is woken so that a caller sleeping between
    // two tests asks again.
    bool busy(int what) override;
    void stop() override;
    void close() override;
    // The service went away or stopped answering since it was opened.
    bool lost() const { return voice_ && voice_->lost(); }
    std::string failure() const override { return lost() ? lostWhy_ : ""; }
    // Drops the voice at once, without waiting for its speech or its service.
    void abandon() override;
    std::string openFailure(int kind) const override;
    // The service's voices, each with its language when it names one.
    std::vector<std::string> voices() override;

private:
    const char* voiceClass_;
    const char* lostWhy_;
    std::unique_ptr<platform::speech::VoiceObject> voice_;
    // A failed open that got as far as creating the voice keeps it here until the
    // process ends, as the voice's owner would.
    std::unique_ptr<platform::speech::VoiceObject> failedVoice_;
    platform::speech::CompletionHandle* completion_ = nullptr;
    bool fileStream_ = false;
};

VoiceServer& desktopVoices();   // kind 5
VoiceServer& runtimeVoices();   // kind 54

}  // namespace servers
