// The engine-mode server: the server for every kind that names no other. It picks
// an engine mode by number, selects it onto the sound device, sets speed and pitch,
// and hands texts over asynchronously. Two sinks receive the engine's notices inside
// message dispatch and keep the server's idea of whether text is still queued and
// whether sound is still playing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech/engine_modes.h"
#include "servers/speech_output.h"

namespace servers {

class EngineServer;

class TTSNotifySink : public platform::speech::EngineNotifySink {
public:
    explicit TTSNotifySink(EngineServer& server) : server_(server) {}
    void attribChanged(std::uint32_t) override {}
    void audioStart() override;
    void audioStop() override;
    void visual() override {}

private:
    EngineServer& server_;
};

class TTSBufNotifySink : public platform::speech::EngineBufNotifySink {
public:
    explicit TTSBufNotifySink(EngineServer& server) : server_(server) {}
    void textDataDone() override;
    void textDataStarted() override;
    void bookMark(std::uint32_t) override {}
    void wordPosition(std::uint32_t) override {}

private:
    EngineServer& server_;
};

class EngineServer : public SpeechOutput {
public:
    using Enumerators = std::function<std::unique_ptr<platform::speech::EngineEnumerator>()>;
    // The modes come from the enumerators `modes` makes: the host's engines unless told.
    explicit EngineServer(Enumerators modes = platform::speech::createEngineEnumerator) : modes_(std::move(modes)) {}

    // Mode 0 and 1 are the first; a number past the last mode selects the last. A
    // list that fails before the mode is reached fails the open. Speed and pitch 0
    // leave the engine's own.
    bool open(int voice, int speed, int pitch, const std::string& file) override;
    // Always taken: a text the engine refuses stops its speech, and nothing is reported.
    bool speak(const std::string& text) override;
    // mode 1: text still queued; any other: queued text or sound still playing.
    bool busy(int mode) override;
    void stop() override;
    void close() override;
    std::string failure() const override { return ""; }
    void abandon() override { close(); }
    std::string openFailure(int kind) const override;
    // Every mode, with its language.
    std::vector<std::string> voices() override;

    int pendingCount() const { return pendingCount_; }
    bool playing() const { return playing_; }

private:
    friend class TTSNotifySink;
    friend class TTSBufNotifySink;
    bool openInCurrentDirectory(int voice, int speed, int pitch, const std::string& file);

    Enumerators modes_;
    std::unique_ptr<platform::speech::EngineAudio> audio_;
    std::unique_ptr<platform::speech::EngineEnumerator> enumerator_;
    std::unique_ptr<platform::speech::EngineCentral> engine_;
    std::unique_ptr<TTSBufNotifySink> bufferSink_;
    std::unique_ptr<TTSNotifySink> engineSink_;
    std::uint32_t registrationKey_ = 0;
    int pendingCount_ = 0;   // texts whose processing has started and not ended; never below 0
    bool playing_ = false;   // between the engine's audio start and audio stop
};

EngineServer& engineModes();

}  // namespace servers
