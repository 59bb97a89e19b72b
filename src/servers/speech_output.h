// What every speech server offers the dispatch: the TTS engine, the two voice-object
// servers and the engine-mode server each implement it once, and the dispatch picks
// one of them by the configured kind when it opens a server.
#pragma once

#include <string>
#include <vector>

namespace servers {

class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    // `file` names a WAV file to speak into instead of the sound device (empty = device).
    virtual bool open(int voice, int speed, int pitch, const std::string& file) = 0;
    virtual void close() = 0;
    // Hands the text over and returns at once. False when the server could not take
    // it: it has failed (failure says why).
    virtual bool speak(const std::string& text) = 0;
    // what: 0 = any activity, 1 = text still queued.
    virtual bool busy(int what) = 0;
    virtual void stop() = 0;
    // Why the open server stopped working, in one line of English; "" while it works.
    virtual std::string failure() const = 0;
    // Leaves a failed server at once, never waiting on its service.
    virtual void abandon() = 0;
    // Why an open of this server, configured as `kind`, failed (English, one line).
    virtual std::string openFailure(int kind) const = 0;
    // The voices or modes it offers, numbered from 1; empty when it is not there.
    virtual std::vector<std::string> voices() = 0;
};

}  // namespace servers
