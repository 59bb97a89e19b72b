// Speaking through the in-process engine on the program's thread: texts are queued
// to the engine's worker, whose notices (started, samples, finished) come back as
// messages to a message-only window of the speaker and are acted on when the program
// pumps; the samples go to an audio destination (the wave-out device by default).
// The voice-object and engine-mode services are both built on it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/speech/audio_destination.h"
#include "platform/speech/engine.h"
#include "platform/types.h"

namespace platform::speech {

class EngineSpeaker : private SynthesisListener {
public:
    // Told on the program's thread, inside message dispatch.
    class Events {
    public:
        virtual ~Events() = default;
        virtual void textStarted(std::uint64_t) {}
        virtual void textFinished(std::uint64_t) {}
        virtual void audioStarted() {}
        virtual void audioStopped() {}
    };

    explicit EngineSpeaker(Events* events = nullptr);
    ~EngineSpeaker() override;
    EngineSpeaker(const EngineSpeaker&) = delete;
    EngineSpeaker& operator=(const EngineSpeaker&) = delete;

    // Replaces the wave-out device (an output file); null goes back to the device.
    void setDestination(std::unique_ptr<AudioDestination> destination);
    AudioDestination& destination() { return *destination_; }

    // Queues the text. When nothing else of this speaker is under way, waits briefly
    // for the engine to start it and hands its first samples to the destination at
    // once, rather than at the program's next pump. 0 when the engine is missing.
    std::uint64_t speak(const SynthesisRequest& request);
    // Everything queued dropped, the running synthesis cut, the sound silenced.
    void purge();
    // Nothing queued, synthesizing or sounding.
    bool idle() const;
    bool playing() const { return playing_; }

private:
    void synthesisStarted(std::uint64_t job) override;
    bool synthesisSamples(std::uint64_t job, const std::int16_t* samples, std::size_t count) override;
    void synthesisFinished(std::uint64_t job) override;

    static LResult procedure(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    void onMessage(std::uint32_t message, WParam wParam, LParam lParam);
    void takeSamples();
    void pumpOwnMessages();
    void checkAudioStopped();

    Events* events_;
    WindowHandle window_ = 0;
    std::unique_ptr<AudioDestination> destination_;
    std::set<std::uint64_t> outstanding_;   // queued and not yet reported finished
    bool playing_ = false;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable progress_;
    std::vector<std::int16_t> pending_;     // samples not yet taken by the program's thread
    std::atomic<std::uint64_t> soundingJob_{0}, finishedJob_{0};
};

}  // namespace platform::speech
