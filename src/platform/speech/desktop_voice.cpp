#include "platform/speech/desktop_voice.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>

#include <speech-dispatcher/libspeechd.h>

#include "formats/codepage.h"
#include "platform/library.h"
#include "platform/platform.h"
#include "platform/speech/completion.h"

namespace platform::speech {

namespace {

using Clock = std::chrono::steady_clock;

// An utterance whose end never comes (a service that cannot reach its sound device
// sends no END) is given up after a time no speech of its length could take.
constexpr auto silentServiceBase = std::chrono::seconds(3);
constexpr auto silentServicePerCharacter = std::chrono::milliseconds(150);
// How long a purge waits for the service to confirm it. A text being spoken is
// confirmed within a few tens of milliseconds; one the service has not begun (its
// voice still starting, at the first text) only once the voice is up, a second or
// more later, though nothing of it will sound. The cancel itself was answered
// before this wait, so the wait is bounded well below that.
constexpr auto purgeWait = std::chrono::milliseconds(100);

struct Entries {
    decltype(&spd_open2) open = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_set_notification_on) notificationOn = nullptr;
    decltype(&spd_set_voice_rate) setRate = nullptr;
    decltype(&spd_set_synthesis_voice) setVoice = nullptr;
    decltype(&spd_list_synthesis_voices) listVoices = nullptr;
    decltype(&free_spd_voices) freeVoices = nullptr;
    decltype(&spd_get_client_id) clientId = nullptr;
};

const Entries* entries() {
    static const Entries* loaded = []() -> const Entries* {
        void* library = loadLibrary("libspeechd.so.2", true);
        if (!library) return nullptr;
        static Entries e;
        bool all = loadEntry(library, "spd_open2", e.open) && loadEntry(library, "spd_close", e.close) &&
                   loadEntry(library, "spd_say", e.say) && loadEntry(library, "spd_cancel", e.cancel) &&
                   loadEntry(library, "spd_set_notification_on", e.notificationOn) &&
                   loadEntry(library, "spd_set_voice_rate", e.setRate) &&
                   loadEntry(library, "spd_set_synthesis_voice", e.setVoice) &&
                   loadEntry(library, "spd_list_synthesis_voices", e.listVoices) &&
                   loadEntry(library, "free_spd_voices", e.freeVoices) &&
                   loadEntry(library, "spd_get_client_id", e.clientId);
        return all ? &e : nullptr;
    }();
    return loaded;
}

// Every library call waits for the service's answer, for ever if it has stopped
// answering (a frozen process keeps its socket open). So each call runs on a thread of
// its own and is waited for at most `limit`; when it does not come back, the service
// counts as gone and the call's thread is left to it.
constexpr auto answerLimit = std::chrono::milliseconds(1000);
constexpr auto listLimit = std::chrono::seconds(60);   // every variant of every voice, on a slow day
// Closing is the last call of a run: a service slow to take it is not waited for long.
constexpr auto closeLimit = std::chrono::milliseconds(250);

template <typename Result>
bool answered(std::function<Result()> call, Result& result, std::chrono::milliseconds limit = answerLimit) {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Result result{};
    };
    auto state = std::make_shared<State>();
    std::thread([state, call = std::move(call)] {
        Result r = call();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->result = r;
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->done.wait_for(lock, limit, [&] { return state->finished; })) return false;
    result = state->result;
    return true;
}

bool brazilian(const std::string& language) {
    std::string l = language;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return l == "pt-br" || l == "pt_br";
}

class DesktopVoice;

// The library calls back on its own thread with the connection's client number only.
std::mutex registryMutex;
std::map<int, DesktopVoice*> registry;

class DesktopVoice : public VoiceObject, private CompletionHandle {
public:
    DesktopVoice(const Entries& call, SPDConnection* connection) : call_(call), connection_(connection) {
        client_ = call_.clientId(connection_);   // kept by the library, no question to the service
        {
            std::lock_guard<std::mutex> lock(registryMutex);
            registry[client_] = this;
        }
        connection_->callback_end = &DesktopVoice::ended;
        connection_->callback_cancel = &DesktopVoice::ended;
        ask([c = &call_, conn = connection_] { return c->notificationOn(conn, SPD_END); });
        ask([c = &call_, conn = connection_] { return c->notificationOn(conn, SPD_CANCEL); });
    }
    ~DesktopVoice() override {
        {
            std::lock_guard<std::mutex> lock(registryMutex);
            registry.erase(client_);
        }
        // A service that stopped answering would hold the close too: the connection is
        // left to it.
        if (!unanswering_) {
            dead_ = false;   // a closed socket is closed quickly: only a hung service is left alone
            ask([c = &call_, conn = connection_] { return (c->close(conn), 0); }, closeLimit);
        }
        forgetAll();
    }

    std::unique_ptr<VoiceTokens> getVoices() override { return std::make_unique<Tokens>(*this); }
    bool setVoice(const VoiceToken& voice) override {
        // The default voice is whatever the user chose in the service: nothing to set.
        return voice.id.empty() ||
               ask([c = &call_, conn = connection_, id = voice.id] { return c->setVoice(conn, id.c_str()); }) == 0;
    }
    bool setRate(int rate) override {
        if (rate < -10 || rate > 10) return false;
        return ask([c = &call_, conn = connection_, rate] { return c->setRate(conn, rate * 10); }) == 0;
    }
    CompletionHandle& speakCompleteEvent() override { return *this; }

    bool speak(const std::string& text, unsigned flags) override {
        if (flags & speakPurgeBeforeSpeak) purge();
        if ((flags & speakPurgeBeforeSpeak) && text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
        if (gone()) return false;
        // Plain text: the connection is in text mode, which is never read as markup.
        int id = ask([c = &call_, conn = connection_, utf8 = formats::cp1252ToUtf8(text)] {
            return c->say(conn, SPD_MESSAGE, utf8.c_str());
        });
        if (id < 0) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (endedEarly_.erase(id)) return true;
        outstanding_.insert(id);
        beginBackgroundWork();
        giveUpAt_ = Clock::now() + silentServiceBase + silentServicePerCharacter * static_cast<int>(text.size());
        return true;
    }

    bool openOutputFile(const std::string&) override { return false; }   // the service offers no file stream
    void closeOutputFile() override {}
    bool lost() override { return gone(); }

private:
    // The service's default voice first (the user's choice), then its Brazilian
    // Portuguese voices, then the rest in the service's order. The full list is long
    // (every variant of every language) and slow to fetch: it is fetched only when a
    // voice after the first is asked for.
    class Tokens : public VoiceTokens {
    public:
        explicit Tokens(DesktopVoice& voice) : voice_(voice) {}
        bool empty() override { return false; }
        int count() override { return static_cast<int>(all().size()); }
        VoiceToken item(int index) override { return index == 0 ? defaultVoice() : all().at(static_cast<std::size_t>(index)); }

    private:
        static VoiceToken defaultVoice() { return {"", "the service's default voice", ""}; }
        const std::vector<VoiceToken>& all() {
            if (!fetched_) {
                fetched_ = true;
                list_.push_back(defaultVoice());
                std::vector<VoiceToken> others;
                SPDVoice** voices = nullptr;
                if (!voice_.dead_ &&
                    !answered<SPDVoice**>([c = &voice_.call_, conn = voice_.connection_] { return c->listVoices(conn); },
                                          voices, listLimit))
                    voice_.dead_ = voice_.unanswering_ = true;
                if (voices) {
                    for (SPDVoice** v = voices; *v; ++v) {
                        if (!(*v)->name || !*(*v)->name) continue;
                        VoiceToken t{(*v)->name, (*v)->name, (*v)->language ? (*v)->language : ""};
                        (brazilian(t.language) ? list_ : others).push_back(t);
                    }
                    voice_.call_.freeVoices(voices);
                }
                list_.insert(list_.end(), others.begin(), others.end());
            }
            return list_;
        }
        DesktopVoice& voice_;
        bool fetched_ = false;
        std::vector<VoiceToken> list_;
    };

    static void ended(size_t messageId, size_t clientId, SPDNotificationType) {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto it = registry.find(static_cast<int>(clientId));
        if (it != registry.end()) it->second->noteEnded(static_cast<int>(messageId));
    }
    // The library's thread: only the set of utterances changes, and a wake-up is posted.
    void noteEnded(int id) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!outstanding_.erase(id)) {
                endedEarly_.insert(id);
                return;
            }
        }
        endBackgroundWork();
        postMessage(0, WM_NULL, 0, 0);
    }

    // A call to the service: its result, or -1 once the service no longer answers.
    int ask(std::function<int()> call, std::chrono::milliseconds limit = answerLimit) {
        int result = -1;
        if (dead_) return -1;
        if (!answered<int>(std::move(call), result, limit)) {
            dead_ = unanswering_ = true;
            return -1;
        }
        return result;
    }

    bool done() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outstanding_.empty();
    }
    // A service that has gone away or stopped answering ends what it was saying.
    bool settle() {
        if (done()) return true;
        bool expired;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            expired = Clock::now() >= giveUpAt_;
        }
        if (!expired && !gone()) return false;
        forgetAll();
        return true;
    }
    bool gone() {
        if (dead_) return true;
        pollfd p{connection_->socket, 0, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) dead_ = true;
        return dead_;
    }
    void forgetAll() {
        std::size_t n;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            n = outstanding_.size();
            outstanding_.clear();
        }
        for (std::size_t i = 0; i < n; ++i) endBackgroundWork();
    }
    void purge() {
        if (done()) return;
        if (!gone()) ask([c = &call_, conn = connection_] { return c->cancel(conn); });
        if (dead_) {   // nothing more will come from it: no wait for its confirmation
            forgetAll();
            return;
        }
        auto until = Clock::now() + purgeWait;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!outstanding_.empty() && Clock::now() < until) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            lock.lock();
        }
        lock.unlock();
        forgetAll();
    }

    bool wait(unsigned milliseconds) override {
        return waitForCompletion([this] { return settle(); }, milliseconds);
    }

    const Entries& call_;
    SPDConnection* connection_;
    int client_ = 0;
    bool dead_ = false;          // the service has gone away or stopped answering
    bool unanswering_ = false;   // it stopped answering: its connection is left to it
    std::mutex mutex_;
    std::set<int> outstanding_, endedEarly_;
    Clock::time_point giveUpAt_{};
};
}  // namespace

std::unique_ptr<VoiceObject> makeDesktopVoice() {
    const Entries* call = entries();
    if (!call) return nullptr;
    // A service that goes away must end our speech, not the program.
    struct sigaction previous {};
    if (::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    const char* address = std::getenv("SPEECHD_ADDRESS");
    bool autospawn = !(address && *address);
    SPDConnection* connection = nullptr;
    // Starting the user's own service may take a while; an address given must answer at once.
    auto limit = autospawn ? std::chrono::milliseconds(5000) : answerLimit;
    if (!answered<SPDConnection*>(
            [call, autospawn] {
                char* error = nullptr;
                SPDConnection* c = call->open("kalimo", "main", nullptr, SPD_MODE_THREADED, nullptr, autospawn, &error);
                std::free(error);
                return c;
            },
            connection, limit))
        return nullptr;
    if (!connection) return nullptr;
    return std::make_unique<DesktopVoice>(*call, connection);
}

}  // namespace platform::speech
