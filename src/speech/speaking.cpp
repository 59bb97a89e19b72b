#include "speech/speaking.h"

#include <iostream>

#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "diphone/synthesizer.h"
#include "diphone/translator.h"
#include "servers/dispatch.h"
#include "speech/pauses.h"
#include "speech/sound.h"
#include "speech/state.h"
#include "vocabulary/numbers.h"

namespace speech {

PunctuationPauses punctuationPauses;

namespace {
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
bool isWordCharacter(unsigned char c) { return c == ' ' || isLetter(c); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

void play(const std::string& cp1252Path) { audio::playWavFile(cp1252Path); }

std::string phoneticText;   // of the last word run

// A mark at the front of `text`: announced by its sound, then its pause.
void punctuation(const std::string& text) {
    if (console::keyAvailable()) return;
    waitWhileSpeaking();
    auto mark = static_cast<unsigned char>(text[0]);
    bool blankAfter = text.size() > 1 && text[1] == ' ';
    speakChar(mark);
    switch (mark) {
    case '(':
    case ')':
    case ':':
    case ';':
        pauseSpeech(static_cast<unsigned>(punctuationPauses.colon));
        break;
    case ',':
    case '-':
        if (blankAfter) pauseSpeech(static_cast<unsigned>(punctuationPauses.comma));
        break;
    case '.':
        if (blankAfter) pauseSpeech(static_cast<unsigned>(punctuationPauses.fullStop));
        break;
    default:
        break;
    }
}

bool isMark(unsigned char c) { return c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';'; }
}  // namespace

void speakText(const std::string& text) {
    if (serverActive) {
        waitWhileSpeaking();
        if (!console::keyAvailable()) {
            servers::serverSpeak(text);
            waitPending = true;
        }
        return;
    }
    std::string s = text + " ";
    speechStopped = false;
    unsigned char lastSymbol = ' ';
    int repeats = 0;
    while (!speechStopped && !s.empty()) {
        if (console::keyAvailable()) {
            stopSpeech();
            return;
        }
        // Each leading zero is said on its own, so 007 is "zero zero seven".
        while (!s.empty() && s[0] == '0') {
            playWord("_zero");
            s.erase(0, 1);
        }
        if (s.empty()) break;
        auto first = static_cast<unsigned char>(s[0]);
        if (first >= '1' && first <= '9') {
            std::size_t end = 0;
            while (end < s.size() && (isDigit(static_cast<unsigned char>(s[end])) || s[end] == '-')) ++end;
            std::string run = s.substr(0, end);
            s.erase(0, end);
            if (run.find('-') != std::string::npos || run.size() >= 7) spellText(run);
            else vocabulary::speakWords(vocabulary::numberToWords(static_cast<std::uint32_t>(std::stoul(run))), false);
        } else if (isWordCharacter(first)) {
            std::size_t end = 0;
            while (end < s.size() && isWordCharacter(static_cast<unsigned char>(s[end]))) ++end;
            std::string run = s.substr(0, end);
            s.erase(0, end);
            if (upperText(run) == "WWW") {
                spellText(run);
            } else {
                phoneticText = diphone::translateText(run.substr(0, 999));
                diphone::speakPhonetic(phoneticText, 0);
            }
            // A hyphenated compound runs on without a dash sound.
            if (s.size() > 1 && s[0] == '-' && isLetter(static_cast<unsigned char>(s[1]))) s.erase(0, 1);
        } else {
            unsigned char c = first;
            if (c == lastSymbol) {
                if (++repeats > 3) {
                    speakClick();
                    c = ' ';
                }
            } else {
                repeats = 0;
                lastSymbol = c;
            }
            if (s[0] == '-') {
                auto next = static_cast<unsigned char>(s.size() > 1 ? s[1] : ' ');
                if (next == ' ' || next == '-') punctuation(s);
                else if (isDigit(next)) playWord("_MENOS");
                else speakChar('-');
            } else if (s.compare(0, 3, "://") == 0) {
                spellText(s.substr(0, 1));   // the colon without its pause
            } else if (isMark(c)) {
                punctuation(s);
            } else if (c != ' ' && c != '\t' && !console::keyAvailable()) {
                speakChar(c);
            }
            s.erase(0, 1);
        }
    }
}

void writeSpeak(const std::string& text) {
    std::cout << text << std::flush;
    speakText(text);
}

void writelnSpeak(const std::string& text) {
    writeSpeak(text);
    std::cout << "\r\n" << std::flush;
}

void speakChar(std::uint8_t character) {
    waitSpeech();
    play(diphone::lettersDirectory() + "_" + std::to_string(character) + ".wav");
}

void playWord(const std::string& name) {
    waitSpeech();
    play((!name.empty() && name[0] == '_' ? lettersDir : soundDir) + name + ".wav");
}

void spellText(const std::string& text) {
    for (char c : text) {
        if (console::keyAvailable()) return;
        speakChar(static_cast<std::uint8_t>(c));
    }
}

void pauseSpeech(unsigned milliseconds) {
    for (unsigned n = milliseconds / 50; n > 0; --n)
        if (!console::keyAvailable()) console::sleepPump(50);
}

void playDialTones(const std::string& text) {
    bool rapid = audio::wavRapid;
    audio::wavRapid = false;   // the tones keep their recorded pitch
    for (char raw : upperText(text)) {
        if ((raw >= '0' && raw <= '9') || raw == '#' || raw == '*') {
            play(diphone::lettersDirectory() + "dtmf_" + (raw == '*' ? 'X' : raw) + ".wav");
            waitWhileSpeaking();
            console::sleepPump(100);
        } else if (raw == ',') {
            console::sleepPump(1000);
        }
    }
    audio::wavRapid = rapid;
}

std::string upperText(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || b >= 224) c = static_cast<char>(b - 32);
    }
    return s;
}

}  // namespace speech
