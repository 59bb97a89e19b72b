// A private desktop speech service for tests: its own configuration, socket, log and
// pid file in a temporary folder, so no test talks to a daemon of the system or the
// user. It is stopped by its pid.
#pragma once

#include <string>
#include <sys/types.h>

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
    // Stops it answering, its socket still open, as a hung process does.
    void freeze();

private:
    std::string dir_;
    pid_t pid_ = -1;
};

// Points the program's voice-object server at an address where nothing answers.
std::string deadSpeechAddress();

}  // namespace kalimo::testing
