#include "speech/speaking.h"

#include <iostream>
#include <string_view>

#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "diphone/synthesizer.h"
#include "diphone/translator.h"
#include "servers/dispatch.h"
#include "sound/sound.h"
#include "sound/state.h"
#include "speech/control.h"
#include "vocabulary/numbers.h"

namespace speech {

namespace {
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
bool isWordCharacter(unsigned char c) { return c == ' ' || isLetter(c); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }


// A mark at the front of `text`: announced by its sound, then its pause.
void punctuation(std::string_view text) {
    if (console::keyAvailable()) return;
    sound::waitWhileSpeaking();
    auto mark = static_cast<unsigned char>(text[0]);
    bool blankAfter = text.size() > 1 && text[1] == ' ';
    speakChar(mark);
    switch (mark) {
    case '(':
    case ')':
    case ':':
    case ';':
        pauseSpeech(static_cast<unsigned>(sound::state().punctuationPauses.colon));
        break;
    case ',':
    case '-':
        if (blankAfter) pauseSpeech(static_cast<unsigned>(sound::state().punctuationPauses.comma));
        break;
    case '.':
        if (blankAfter) pauseSpeech(static_cast<unsigned>(sound::state().punctuationPauses.fullStop));
        break;
    default:
        break;
    }
}

bool isMark(unsigned char c) { return c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';'; }
}  // namespace

void speakText(const std::string& text) {
    if (sound::state().serverActive) {
        sound::waitWhileSpeaking();
        if (console::keyAvailable()) return;
        if (servers::serverFailure().empty() && servers::serverSpeak(text)) {
            sound::state().waitPending = true;
            return;
        }
        // The server stopped working: the built-in voice says so, then says the text.
        leaveFailedServer();
        if (console::keyAvailable()) return;
    }
    // The text is read from the front by a position that moves on; the spoken head
    // is never cut off, so a long text costs time in proportion to its length.
    std::string s = text + " ";
    std::size_t at = 0;
    auto rest = [&] { return std::string_view(s).substr(at); };
    sound::state().speechStopped = false;
    unsigned char lastSymbol = ' ';
    int repeats = 0;
    while (!sound::state().speechStopped && at < s.size()) {
        if (console::keyAvailable()) {
            sound::stopSpeech();
            return;
        }
        // Each leading zero is said on its own, so 007 is "zero zero seven".
        while (at < s.size() && s[at] == '0') {
            sound::playWord("_zero");
            ++at;
        }
        if (at >= s.size()) break;
        auto first = static_cast<unsigned char>(s[at]);
        if (first >= '1' && first <= '9') {
            std::size_t end = at;
            while (end < s.size() && (isDigit(static_cast<unsigned char>(s[end])) || s[end] == '-')) ++end;
            std::string run = s.substr(at, end - at);
            at = end;
            if (run.find('-') != std::string::npos || run.size() >= 7) spellText(run);
            else vocabulary::speakWords(vocabulary::numberToWords(static_cast<std::uint32_t>(std::stoul(run))), false);
        } else if (isWordCharacter(first)) {
            std::size_t end = at;
            while (end < s.size() && isWordCharacter(static_cast<unsigned char>(s[end]))) ++end;
            std::string run = s.substr(at, end - at);
            at = end;
            if (upperText(run) == "WWW") {
                spellText(run);
            } else {
                std::string& phonetic = sound::state().phoneticText;
                phonetic = diphone::translateText(run.substr(0, 999));
                diphone::speakPhonetic(phonetic, 0);
            }
            // A hyphenated compound runs on without a dash sound.
            if (s.size() - at > 1 && s[at] == '-' && isLetter(static_cast<unsigned char>(s[at + 1]))) ++at;
        } else {
            unsigned char c = first;
            if (c == lastSymbol) {
                if (++repeats > 3) {
                    sound::speakClick();
                    c = ' ';
                }
            } else {
                repeats = 0;
                lastSymbol = c;
            }
            if (s[at] == '-') {
                auto next = static_cast<unsigned char>(s.size() - at > 1 ? s[at + 1] : ' ');
                if (next == ' ' || next == '-') punctuation(rest());
                else if (isDigit(next)) sound::playWord("_MENOS");
                else speakChar('-');
            } else if (rest().substr(0, 3) == "://") {
                spellText(s.substr(at, 1));   // the colon without its pause
            } else if (isMark(c)) {
                punctuation(rest());
            } else if (c != ' ' && c != '\t' && !console::keyAvailable()) {
                speakChar(c);
            }
            ++at;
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
    sound::waitSpeech();
    sound::playSoundFile(diphone::lettersDirectory() + "_" + std::to_string(character) + ".wav");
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
    bool rapid = audio::wavSwitches().wavRapid;
    audio::wavSwitches().wavRapid = false;   // the tones keep their recorded pitch
    for (char raw : upperText(text)) {
        if ((raw >= '0' && raw <= '9') || raw == '#' || raw == '*') {
            sound::playSoundFile(diphone::lettersDirectory() + "dtmf_" + (raw == '*' ? 'X' : raw) + ".wav");
            sound::waitWhileSpeaking();
            console::sleepPump(100);
        } else if (raw == ',') {
            console::sleepPump(1000);
        }
    }
    audio::wavSwitches().wavRapid = rapid;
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
