#include "speech/speaking.h"

#include <iostream>

namespace speech {

// Silent until the recordings and the player are wired in.
void speakText(const std::string&) {}
void speakChar(std::uint8_t) {}
void playWord(const std::string&) {}
void spellText(const std::string&) {}
void pauseSpeech(unsigned) {}
void playDialTones(const std::string&) {}

std::string upperText(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || b >= 224) c = static_cast<char>(b - 32);
    }
    return s;
}

void writeSpeak(const std::string& text) {
    std::cout << text << std::flush;
    speakText(text);
}

void writelnSpeak(const std::string& text) {
    writeSpeak(text);
    std::cout << "\r\n" << std::flush;
}

}  // namespace speech
