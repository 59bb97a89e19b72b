#include "speech/sound.h"

#include "platform/platform.h"
#include "speech/input.h"

namespace speech {

// The signal sounds and the waits for them come with the WAV player; until then the
// beep is the system's and everything else is silent.
bool isSpeaking() { return false; }
void waitWhileSpeaking() {
    while (isSpeaking()) platform::waitMessage();
}
void waitSpeech() {}
void stopSpeech() {}
void playImageAndWait(const std::uint8_t*) {}
void speakClick() {}
void speakBeep() {
    flushKeys();
    platform::messageBeep(0);
}
void startUpSound() {}

}  // namespace speech
