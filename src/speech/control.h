// Start and end of speech. This first form keeps the contract (the speed from the
// configuration when 0 is given, the sound directory) without making sound; the
// speech control with its devices and database replaces it.
#pragma once

#include <string>

namespace speech {

void speechInit(int speed, const std::string& soundDirectory);
void speechDone();
bool isSpeaking();
void stopSpeech();

}  // namespace speech
