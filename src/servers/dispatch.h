// One interface over the speech servers. None is available on this host yet: opening
// fails, so speech takes the recorded and diphone path.
#pragma once

#include <string>

namespace servers {

// The configured server kinds ("TIPOSAPI"); any other number means the engine-mode kind.
namespace kind {
constexpr int ttsEngine = 3;       // the Portuguese TTS engine
constexpr int engineModes = 4;     // engine modes with notification sinks
constexpr int voiceObjects = 5;    // voice objects
constexpr int runtimeVoices = 54;  // voice objects of a separately installed runtime
}  // namespace kind

bool serverOpen(int voice, int speed, int pitch, int kind);
void serverClose();
void serverSpeak(const std::string& text);
bool serverBusy(int what);
void serverStop();

}  // namespace servers
