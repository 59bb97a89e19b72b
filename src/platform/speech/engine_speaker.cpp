#include "platform/speech/engine_speaker.h"

#include <chrono>
#include <map>

#include "platform/platform.h"

namespace platform::speech {

namespace {
constexpr std::uint32_t startedMessage = 0x0400 + 300;   // wParam = job
constexpr std::uint32_t samplesMessage = 0x0400 + 301;
constexpr std::uint32_t finishedMessage = 0x0400 + 302;  // wParam = job
// The engine starts a text within a fraction of a millisecond; this only bounds a
// stalled worker.
constexpr auto startWait = std::chrono::milliseconds(100);

std::map<WindowHandle, EngineSpeaker*>& speakers() {
    // Never destroyed: speakers owned by other statics end after it.
    static auto* all = new std::map<WindowHandle, EngineSpeaker*>;
    return *all;
}
}  // namespace

EngineSpeaker::EngineSpeaker(Events* events) : events_(events) {
    window_ = createMessageWindow(&EngineSpeaker::procedure);
    speakers()[window_] = this;
    destination_ = makeDeviceDestination(window_);
}

EngineSpeaker::~EngineSpeaker() {
    purge();
    speakers().erase(window_);
    destroyMessageWindow(window_);
}

void EngineSpeaker::setDestination(std::unique_ptr<AudioDestination> destination) {
    destination_->reset();
    destination_ = destination ? std::move(destination) : makeDeviceDestination(window_);
}

std::uint64_t EngineSpeaker::speak(const SynthesisRequest& request) {
    bool first = outstanding_.empty();
    std::uint64_t job = queueSynthesis(request, this);
    if (!job) return 0;
    outstanding_.insert(job);
    if (first) {
        std::unique_lock<std::mutex> lock(mutex_);
        progress_.wait_for(lock, startWait, [&] { return soundingJob_ >= job || finishedJob_ >= job; });
        lock.unlock();
        pumpOwnMessages();
    }
    return job;
}

void EngineSpeaker::purge() {
    // Silence first: cancelling the synthesis waits for the worker. Nothing is pumped
    // in between, so no samples reach the destination after its reset.
    destination_->reset();
    cancelSynthesis(this);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
    }
    outstanding_.clear();
    if (playing_) {
        playing_ = false;
        if (events_) events_->audioStopped();
    }
}

bool EngineSpeaker::idle() const { return outstanding_.empty() && !playing_; }

// ---- the worker's side ----

void EngineSpeaker::synthesisStarted(std::uint64_t job) {
    postMessage(window_, startedMessage, static_cast<WParam>(job), 0);
}

bool EngineSpeaker::synthesisSamples(std::uint64_t job, const std::int16_t* samples, std::size_t count) {
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wasEmpty = pending_.empty();
        pending_.insert(pending_.end(), samples, samples + count);
    }
    if (wasEmpty) postMessage(window_, samplesMessage, 0, 0);
    {
        // Only once the message is queued: speak pumps it as soon as it sees this.
        std::lock_guard<std::mutex> lock(mutex_);
        soundingJob_ = job;
    }
    progress_.notify_all();
    return true;
}

void EngineSpeaker::synthesisFinished(std::uint64_t job) {
    postMessage(window_, finishedMessage, static_cast<WParam>(job), 0);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishedJob_ = job;
    }
    progress_.notify_all();
}

// ---- the program's side ----

LResult EngineSpeaker::procedure(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    auto it = speakers().find(window);
    if (it != speakers().end()) it->second->onMessage(message, wParam, lParam);
    return 0;
}

void EngineSpeaker::pumpOwnMessages() {
    Message m;
    while (peekMessage(m, window_, true)) dispatchMessage(m);
}

void EngineSpeaker::takeSamples() {
    std::vector<std::int16_t> samples;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        samples.swap(pending_);
    }
    if (samples.empty() || outstanding_.empty()) return;
    if (destination_->write(samples.data(), samples.size()) && destination_->playing() && !playing_) {
        playing_ = true;
        if (events_) events_->audioStarted();
    }
}

void EngineSpeaker::checkAudioStopped() {
    if (playing_ && !destination_->playing()) {
        playing_ = false;
        if (events_) events_->audioStopped();
    }
}

void EngineSpeaker::onMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    auto job = static_cast<std::uint64_t>(wParam);
    switch (message) {
    case startedMessage:
        if (outstanding_.count(job) && events_) events_->textStarted(job);
        break;
    case samplesMessage: takeSamples(); break;
    case finishedMessage:
        // Samples posted before the end are taken before it is reported.
        takeSamples();
        if (outstanding_.erase(job) && events_) events_->textFinished(job);
        checkAudioStopped();
        break;
    case MM_WOM_DONE:
        destination_->blockDone(wParam, lParam);
        checkAudioStopped();
        break;
    default: break;
    }
}

}  // namespace platform::speech
