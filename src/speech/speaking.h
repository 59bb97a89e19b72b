// Writing and speaking text. Text is code page 1252.
//
// This first form writes to the console and is silent; speaking through the
// recordings and the synthesizer replaces `speakText` and `speakChar`.
#pragma once

#include <cstdint>
#include <string>

namespace speech {

void speakText(const std::string& text);
void speakChar(std::uint8_t character);
// Writes the text to the console's standard output, flushed, then speaks it.
void writeSpeak(const std::string& text);
// writeSpeak, then a line end.
void writelnSpeak(const std::string& text);

}  // namespace speech
