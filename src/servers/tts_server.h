// The Portuguese TTS engine as a speech server: one voice, the settings' own.
#pragma once

#include <memory>

#include "servers/speech_output.h"
#include "tts/engine.h"

namespace servers {

class TtsServer : public SpeechOutput {
public:
    bool open(int voice, int speed, int pitch, const std::string& file) override;
    void close() override;
    bool speak(const std::string& text) override;
    bool busy(int what) override;
    void stop() override;
    std::string failure() const override;
    void abandon() override;
    std::string openFailure(int kind) const override;
    std::vector<std::string> voices() override;

private:
    // The engine while it is open: made by open, let go by close and abandon.
    std::unique_ptr<tts::Engine> engine_;
    std::string openFailure_;   // why the last open failed
    bool failed_ = false;       // the engine could not say the last text
};

TtsServer& ttsEngine();   // kind 3

}  // namespace servers
