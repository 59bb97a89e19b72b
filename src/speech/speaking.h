// Speaking text, characters, named sounds, spelling, pauses and telephone tones.
// Text is code page 1252. Every sound waits for its end before the call returns, and
// a queued key cuts it short (the key stays queued).
#pragma once

#include <cstdint>
#include <string>

namespace speech {

// Runs of letters through the translator and synthesizer, numbers from recorded
// words, every other character by its own sound, pauses after punctuation.
void speakText(const std::string& text);
// Writes the text to the console's standard output, flushed, then speaks it.
void writeSpeak(const std::string& text);
// writeSpeak, then a line end.
void writelnSpeak(const std::string& text);
// The recorded sound of one character ("_" + its code + ".wav").
void speakChar(std::uint8_t character);
// speakChar for each byte; stops before the next one once a key is queued.
void spellText(const std::string& text);
// Waits in steps of 50 ms, no longer once a key is queued.
void pauseSpeech(unsigned milliseconds);
// Telephone tones for the digits, '#' and '*'; ',' waits a second.
void playDialTones(const std::string& text);
// 'a'..'z' and 224..255 upper-cased.
std::string upperText(const std::string& text);

}  // namespace speech
