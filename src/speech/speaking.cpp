#include "speech/speaking.h"

#include <iostream>

namespace speech {

void speakText(const std::string&) {}
void speakChar(std::uint8_t) {}

void writeSpeak(const std::string& text) {
    std::cout << text << std::flush;
    speakText(text);
}

void writelnSpeak(const std::string& text) {
    writeSpeak(text);
    std::cout << "\r\n" << std::flush;
}

}  // namespace speech
