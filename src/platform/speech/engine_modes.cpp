#include "platform/speech/engine_modes.h"

#include <cstdio>
#include <map>
#include <vector>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/speech/engine_speaker.h"

namespace platform::speech {

class EngineCentralImpl : public EngineCentral, private EngineAttributes, private EngineSpeaker::Events {
public:
    EngineCentralImpl(const std::string& modeId, EngineAudio& audio) : speaker_(this), audio_(&audio) {
        request_.voice = modeId;
        if (audio.isFile()) speaker_.setDestination(makeFileDestination(audio.path()));
        audio.central_ = this;
    }
    ~EngineCentralImpl() override {
        speaker_.purge();
        if (audio_ && audio_->central_ == this) audio_->central_ = nullptr;
    }

    bool textData(const std::string& text, EngineBufNotifySink* sink) override {
        SynthesisRequest request = request_;
        request.utf8Text = formats::cp1252ToUtf8(text);
        std::uint64_t job = nextJobSink(sink, request);
        return job != 0;
    }
    bool audioReset() override {
        speaker_.purge();
        sinks_.clear();
        return true;
    }
    bool registerSink(EngineNotifySink* sink, std::uint32_t& key) override {
        if (!sink) return false;
        key = ++lastKey_;
        notifySinks_[key] = sink;
        return true;
    }
    void unregisterSink(std::uint32_t key) override { notifySinks_.erase(key); }
    EngineAttributes* attributes() override { return this; }

    void flushFile() { speaker_.destination().flush(); }

private:
    std::uint64_t nextJobSink(EngineBufNotifySink* sink, const SynthesisRequest& request) {
        // The sink is known before the engine can report the text started.
        pendingSink_ = sink;
        finishedWhileQueueing_ = false;
        std::uint64_t job = speaker_.speak(request);
        pendingSink_ = nullptr;
        if (job && sink && !finishedWhileQueueing_) sinks_[job] = sink;
        return job;
    }
    EngineBufNotifySink* sinkOf(std::uint64_t job) {
        auto it = sinks_.find(job);
        return it != sinks_.end() ? it->second : pendingSink_;
    }

    void speedSet(std::uint32_t wordsPerMinute) override { request_.wordsPerMinute = static_cast<int>(wordsPerMinute); }
    void pitchSet(std::uint16_t pitch) override { request_.pitch = pitch > 99 ? 99 : pitch; }

    void textStarted(std::uint64_t job) override {
        if (EngineBufNotifySink* s = sinkOf(job)) s->textDataStarted();
    }
    void textFinished(std::uint64_t job) override {
        EngineBufNotifySink* s = sinkOf(job);
        if (!sinks_.erase(job)) finishedWhileQueueing_ = true;
        if (s) s->textDataDone();
    }
    void audioStarted() override {
        for (auto& [key, sink] : copyOfSinks()) sink->audioStart();
    }
    void audioStopped() override {
        for (auto& [key, sink] : copyOfSinks()) sink->audioStop();
    }
    // A sink may unregister itself while it is told.
    std::map<std::uint32_t, EngineNotifySink*> copyOfSinks() const { return notifySinks_; }

    EngineSpeaker speaker_;
    EngineAudio* audio_;
    SynthesisRequest request_;
    std::map<std::uint64_t, EngineBufNotifySink*> sinks_;
    EngineBufNotifySink* pendingSink_ = nullptr;   // the sink of the text being queued
    bool finishedWhileQueueing_ = false;
    std::map<std::uint32_t, EngineNotifySink*> notifySinks_;
    std::uint32_t lastKey_ = 0;
};

std::unique_ptr<EngineAudio> EngineAudio::multimediaDevice() { return std::unique_ptr<EngineAudio>(new EngineAudio(false)); }
std::unique_ptr<EngineAudio> EngineAudio::file() { return std::unique_ptr<EngineAudio>(new EngineAudio(true)); }

unsigned EngineAudio::set(const std::string& path, unsigned) {
    if (!isFile_ || path.empty()) return 1;
    std::FILE* probe = std::fopen(hostPath(path).c_str(), "wb");   // a core path, as every file name the core hands over
    if (!probe) return 1;
    std::fclose(probe);
    path_ = path;
    return 0;
}

void EngineAudio::flush() {
    if (central_) central_->flushFile();
}

namespace {
class Enumerator : public EngineEnumerator {
public:
    void reset() override {
        modes_ = engineVoices();
        position_ = 0;
    }
    Next next(EngineModeInfo& mode) override {
        if (position_ >= modes_.size()) return Next::none;
        const EngineVoice& v = modes_[position_++];
        mode = {v.identifier, v.name, v.language};
        return Next::mode;
    }
    std::unique_ptr<EngineCentral> select(const std::string& modeId, EngineAudio& audio) override {
        for (const EngineVoice& v : engineVoices())
            if (v.identifier == modeId) return std::make_unique<EngineCentralImpl>(modeId, audio);
        return nullptr;
    }

private:
    std::vector<EngineVoice> modes_;
    std::size_t position_ = 0;
};
}  // namespace

std::unique_ptr<EngineEnumerator> createEngineEnumerator() {
    if (!engineAvailable()) return nullptr;
    auto e = std::make_unique<Enumerator>();
    e->reset();
    return e;
}

}  // namespace platform::speech
