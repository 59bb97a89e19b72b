#include "speech/control.h"

namespace speech {

void speechInit(int, const std::string&) {}
void speechDone() {}
bool isSpeaking() { return false; }
void stopSpeech() {}

}  // namespace speech
