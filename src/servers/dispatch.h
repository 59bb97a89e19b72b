// The speech servers' entry points. The configured kind ("TIPOSAPI") chooses the
// server once, at the open: the Portuguese TTS engine, the two voice-object servers
// (the desktop's speech service and the in-process engine) or the engine-mode server
// for any other number, each a SpeechOutput; every later call goes to the one chosen.
// A server that cannot be opened leaves speech to the recorded and diphone path.
#pragma once

#include <string>
#include <vector>

namespace servers {

// The configured server kinds ("TIPOSAPI"); any other number means the engine-mode kind.
namespace kind {
constexpr int ttsEngine = 3;       // the Portuguese TTS engine
constexpr int engineModes = 4;     // engine modes with notification sinks
constexpr int voiceObjects = 5;    // voice objects: the desktop's speech service
constexpr int runtimeVoices = 54;  // voice objects of a separately installed runtime: the in-process engine
}  // namespace kind

// A run's start: no server chosen yet, so every operation goes to the default kind
// (engine modes) until serverOpen chooses one. A new test world starts here too, and
// sees nothing of the server an earlier one used.
void startUpServers();

// Stores the kind, opens its server and returns only once that has nothing queued.
// `file` names a WAV file to speak into instead of the sound device (empty = device).
bool serverOpen(int voice, int speed, int pitch, const std::string& file, int kind);
void serverClose();
// Hands the text over and returns at once; the servers speak asynchronously. False
// when the server could not take it: it has failed (serverFailure says why), and the
// text is still to be said by another voice.
bool serverSpeak(const std::string& text);
// Whether the server has stopped working since it was opened (its service went away
// or stopped answering, its voice data can no longer be read), and why, in one line
// of English for standard error; "" while it works.
std::string serverFailure();
// Leaves a failed server: drops it at once, never waiting on its service.
void serverAbandon();
// Why the server of that kind could not be opened (English, one line), after a
// serverOpen that failed.
std::string serverOpenFailure(int kind);
// what: 0 = any activity, 1 = text still queued. Pumps messages first: that is where
// the servers' notices arrive.
bool serverBusy(int what);
void serverStop();

// The voices or engine modes a kind offers, numbered from 1 as "VOZ" counts them;
// empty when its server is not there (serverOpenFailure says why).
std::vector<std::string> serverVoices(int kind);

}  // namespace servers
