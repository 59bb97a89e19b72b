// The speech engine that runs inside the program (libespeak-ng): its voices, and
// synthesis on one worker thread of its own in retrieval mode, so that the samples
// come back to the program, which plays them on its own wave-out device.
//
// The library is loaded when first asked for; without it nothing is available and
// the speech servers built on it fail to open. Every engine call happens on the
// worker thread or under its lock, since the library keeps one global state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::speech {

constexpr std::uint32_t engineSampleRate = 22050;   // 16-bit mono, fixed by the engine
constexpr int engineMinimumWpm = 80;
constexpr int engineMaximumWpm = 450;

struct EngineVoice {
    std::string identifier;   // what selects it ("roa/pt-BR")
    std::string name;         // what a user reads ("Portuguese_(Brazil)")
    std::string language;     // its first language ("pt-br")
};

// Loads and initialises the engine once; false when it is not installed.
bool engineAvailable();
// The engine's voices, the Brazilian Portuguese one first, then the others in the
// engine's order; definitions that need a synthesizer the engine lacks are left out.
std::vector<EngineVoice> engineVoices();

// What one synthesis reports, on the worker thread. `samples` returns false to cut
// the synthesis short.
class SynthesisListener {
public:
    virtual ~SynthesisListener() = default;
    virtual void synthesisStarted(std::uint64_t job) = 0;
    virtual bool synthesisSamples(std::uint64_t job, const std::int16_t* samples, std::size_t count) = 0;
    virtual void synthesisFinished(std::uint64_t job) = 0;
};

struct SynthesisRequest {
    std::string utf8Text;
    std::string voice;          // an identifier; empty = the Brazilian voice
    int wordsPerMinute = 175;   // kept within the engine's range
    int pitch = -1;             // 0..99, -1 = the voice's own
};

// Queues a synthesis after those already queued; returns its job number (0 when the
// engine is missing). The listener must outlive the job or cancel it first.
std::uint64_t queueSynthesis(const SynthesisRequest& request, SynthesisListener* listener);
// Drops the listener's queued jobs and cuts its running one; when this returns the
// worker calls the listener no more.
void cancelSynthesis(SynthesisListener* listener);

}  // namespace platform::speech
