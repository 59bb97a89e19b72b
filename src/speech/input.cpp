#include "speech/input.h"

#include <iostream>

#include "console/keyboard.h"
#include "console/screen.h"
#include "speech/sound.h"
#include "speech/speaking.h"

namespace speech {

namespace {
std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

void flushKeys() {
    while (console::keyAvailable()) console::getKey();
}

void readKeyEcho(std::uint8_t& key, std::uint8_t& extended) {
    waitWhileSpeaking();
    extended = 32;
    key = console::getKey();
    if (key == 0) {
        extended = console::getKey();
        // AltGr arrives as Alt+Q, Alt+W or Alt+E followed by its character.
        if (extended == 16 || extended == 17 || extended == 18) key = console::getKey();
    }
    if (key >= 32 && key != 222 && key != 223) {
        speakChar(key);
        std::cout << static_cast<char>(key) << std::flush;
    }
}

std::uint8_t editLineAt(std::string& text, int column, int row, int maximum) {
    std::string field = text.substr(0, static_cast<std::size_t>(maximum));
    console::moveCursor(column, row);
    console::writeText(field);
    // Editing ends with the cursor back at the start of the field.
    auto finish = [&](std::uint8_t code) {
        console::moveCursor(column, row);
        text = withoutTrailingBlanks(field);
        return code;
    };
    for (;;) {
        std::uint8_t key = console::getKey();
        stopSpeech();
        if (key == 0) {
            std::uint8_t code = console::getKey();
            if (code != 16 && code != 17 && code != 18) return finish(code);
            key = console::getKey();
        }
        if (key == 13 || key == 27 || key == 9 || key == 10) return finish(key);
        if (key == 8) {
            if (field.empty()) {
                speakBeep();
                continue;
            }
            field.pop_back();
            console::writeChar(8);
        } else if (key >= 32 && key != 127 && key != 222 && key != 223) {
            if (static_cast<int>(field.size()) >= maximum) {
                speakBeep();
                continue;
            }
            field += static_cast<char>(key);
            console::writeChar(key);
            speakChar(key);
        }
    }
}

void readLineSpoken(std::string& text) {
    text.clear();
    int column = console::cursorColumn(), row = console::cursorRow();
    std::uint8_t code = editLineAt(text, column, row, 255);
    if (code == 27) {
        console::moveCursor(column, row);
        std::cout << std::string(text.size(), ' ') << std::flush;
        console::moveCursor(column, row);
        text.clear();
    }
    std::cout << "\r\n" << std::flush;
}

}  // namespace speech
