// A private desktop speech service for tests: its own configuration, socket, log and
// pid file in a temporary folder, so no test talks to a daemon of the system or the
// user. It is stopped by its pid.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace kalimo::testing {

class PrivateSpeechService {
public:
    // `device` is the ALSA device the service plays on: "null" finishes each utterance
    // at once; one that cannot be opened never reports an end.
    explicit PrivateSpeechService(const std::string& device = "null");
    ~PrivateSpeechService();
    bool running() const { return pid_ > 0; }
    // What SPEECHD_ADDRESS must say to reach it.
    std::string address() const { return "unix_socket:" + dir_ + "/socket"; }
    // Ends it at once, as a crash would.
    void kill();
    // Stops it answering, its socket still open, as a hung process does; thaw lets it
    // go on.
    void freeze();
    void thaw();

private:
    std::string dir_;
    pid_t pid_ = -1;
};

// A relay between the program and a private service, so that a test strikes at the
// same point of a run every time: `action` runs (on the relay's thread) just before
// the `nth` line `command` of the program (e.g. "SPEAK", a text handed over, or "QUIT",
// its goodbye) reaches the service. The connection to the program closes when the
// service's side does.
class SpeechServiceRelay {
public:
    SpeechServiceRelay(const PrivateSpeechService& service, const std::string& command, int nth,
                       std::function<void()> action);
    ~SpeechServiceRelay();
    std::string address() const { return "unix_socket:" + dir_ + "/relay"; }

private:
    void run(std::string servicePath);
    std::string dir_;
    int listener_ = -1, stop_[2] = {-1, -1};
    std::string command_;
    int nth_;
    std::function<void()> action_;
    std::thread thread_;
};

// Points the program's voice-object server at an address where nothing answers.
std::string deadSpeechAddress();

}  // namespace kalimo::testing
