#include "platform/speech/engine.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <espeak-ng/speak_lib.h>

#include "platform/library.h"
#include "platform/platform.h"

namespace platform::speech {

namespace {

struct Entries {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_ListVoices) listVoices = nullptr;
};

struct Job {
    std::uint64_t number = 0;
    SynthesisRequest request;
    SynthesisListener* listener = nullptr;
};

// The one engine of the process. Never destroyed: its worker may still run while the
// process ends.
struct Engine {
    Entries call;
    bool ready = false;
    std::mutex mutex;                  // the library's state, the queue, `current`
    std::condition_variable changed;   // a job queued, or the current job ended
    std::deque<Job> queue;
    const Job* current = nullptr;
    bool cutCurrent = false;
    std::uint64_t lastJob = 0;
    std::mutex callMutex;              // held around every library call
    std::string loadedVoice;           // what the library has loaded (worker only)
    int loadedPitch = -1;
};

Engine& engine() {
    static Engine* e = new Engine;
    return *e;
}

bool brazilian(const EngineVoice& v) { return v.language == "pt-br"; }

int synthCallback(short* samples, int count, espeak_EVENT* events) {
    Engine& e = engine();
    const Job* job = e.current;   // set by the worker, which is the thread running this
    if (!job) return 1;
    if (samples && count > 0 && !job->listener->synthesisSamples(job->number, samples, static_cast<std::size_t>(count)))
        return 1;
    (void)events;
    std::lock_guard<std::mutex> lock(e.mutex);
    return e.cutCurrent ? 1 : 0;
}

void run(Job job) {
    Engine& e = engine();
    job.listener->synthesisStarted(job.number);
    {
        std::lock_guard<std::mutex> lock(e.callMutex);
        const SynthesisRequest& r = job.request;
        e.call.setSynthCallback(synthCallback);
        // Loading a voice costs more than the first samples: only when it changes (a
        // voice loaded anew also forgets a pitch set before).
        std::string voice = r.voice.empty() ? "roa/pt-BR" : r.voice;
        if (voice != e.loadedVoice || r.pitch != e.loadedPitch) {
            if (e.call.setVoiceByName(voice.c_str()) != EE_OK) e.call.setVoiceByName("roa/pt-BR");
            e.loadedVoice = voice;
            e.loadedPitch = r.pitch;
        }
        int wpm = r.wordsPerMinute < engineMinimumWpm ? engineMinimumWpm
                  : r.wordsPerMinute > engineMaximumWpm ? engineMaximumWpm
                                                        : r.wordsPerMinute;
        e.call.setParameter(espeakRATE, wpm, 0);
        if (r.pitch >= 0) e.call.setParameter(espeakPITCH, r.pitch > 99 ? 99 : r.pitch, 0);
        // Plain text: what the program says is never read as markup.
        e.call.synth(r.utf8Text.c_str(), r.utf8Text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr);
    }
    job.listener->synthesisFinished(job.number);
}

void worker() {
    Engine& e = engine();
    std::unique_lock<std::mutex> lock(e.mutex);
    for (;;) {
        e.changed.wait(lock, [&] { return !e.queue.empty(); });
        Job job = std::move(e.queue.front());
        e.queue.pop_front();
        e.current = &job;
        e.cutCurrent = false;
        lock.unlock();
        run(job);
        lock.lock();
        e.current = nullptr;
        e.changed.notify_all();
        endBackgroundWork();
    }
}

bool load() {
    Engine& e = engine();
    void* library = loadLibrary("libespeak-ng.so.1", true);
    if (!library) return false;
    Entries& c = e.call;
    if (!loadEntry(library, "espeak_Initialize", c.initialize) ||
        !loadEntry(library, "espeak_SetSynthCallback", c.setSynthCallback) ||
        !loadEntry(library, "espeak_SetVoiceByName", c.setVoiceByName) ||
        !loadEntry(library, "espeak_SetParameter", c.setParameter) || !loadEntry(library, "espeak_Synth", c.synth) ||
        !loadEntry(library, "espeak_ListVoices", c.listVoices))
        return false;
    // The samples are retrieved through the callback, synchronously on our worker (the
    // library's own retrieval mode would run a thread of its own). Short buffers: the
    // first samples come back after a few milliseconds of speech. The engine must not
    // end the program when its data is missing.
    if (c.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr, espeakINITIALIZE_DONT_EXIT) != static_cast<int>(engineSampleRate))
        return false;
    std::thread(worker).detach();
    return true;
}
}  // namespace

bool engineAvailable() {
    static const bool available = [] { return engine().ready = load(); }();
    return available;
}

std::vector<EngineVoice> engineVoices() {
    std::vector<EngineVoice> voices;
    if (!engineAvailable()) return voices;
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.callMutex);
    for (const espeak_VOICE** v = e.call.listVoices(nullptr); v && *v; ++v) {
        EngineVoice voice;
        voice.identifier = (*v)->identifier ? (*v)->identifier : "";
        voice.name = (*v)->name ? (*v)->name : "";
        // languages: a priority byte, then the language, for each of them.
        if ((*v)->languages && (*v)->languages[0]) voice.language = (*v)->languages + 1;
        // Definitions for an outside synthesizer cannot speak here.
        if (voice.identifier.rfind("mb/", 0) == 0 || voice.identifier.empty()) continue;
        voices.push_back(voice);
    }
    std::stable_partition(voices.begin(), voices.end(), brazilian);
    return voices;
}

std::uint64_t queueSynthesis(const SynthesisRequest& request, SynthesisListener* listener) {
    if (!engineAvailable() || !listener) return 0;
    Engine& e = engine();
    std::uint64_t job;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        beginBackgroundWork();
        e.queue.push_back(Job{job = ++e.lastJob, request, listener});
    }
    // Outside the lock: the worker woken takes it at once instead of waking twice.
    e.changed.notify_all();
    return job;
}

void cancelSynthesis(SynthesisListener* listener) {
    if (!engineAvailable()) return;
    Engine& e = engine();
    std::unique_lock<std::mutex> lock(e.mutex);
    std::size_t before = e.queue.size();
    std::erase_if(e.queue, [&](const Job& j) { return j.listener == listener; });
    for (std::size_t i = e.queue.size(); i < before; ++i) endBackgroundWork();
    if (e.current && e.current->listener == listener) {
        e.cutCurrent = true;
        e.changed.wait(lock, [&] { return !e.current || e.current->listener != listener; });
    }
}

}  // namespace platform::speech
