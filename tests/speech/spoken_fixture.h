// The world for the spoken input, the chooser and the links: the test voice, every
// sound started read back by name (character sounds, named announcements, "beep",
// "click"), key scripts that arrive while the program waits, and a look at the
// screen while the program rests in its last wait for a key.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/riff.h"
#include "platform/headless/capture.h"
#include "formats/codepage.h"
#include "platform/headless/world.h"
#include "platform/headless/keyscript.h"
#include "platform/shell_execute.h"
#include "support/voice_fixture.h"

namespace kalimo::testing {

class SpokenTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        // Announcements the test voice lacks; silent, only their names matter here.
        std::vector<std::string> extra = {"_FALACI", "_FALDLG", "_VELOC", "_APFCPO", "_APICPO", "_CPOAPA"};
        for (int c = 'A'; c <= 'Z'; ++c) extra.push_back("_FON" + std::to_string(c));
        for (int c = 'a'; c <= 'z'; ++c) extra.push_back("_FON" + std::to_string(c));
        for (const std::string& name : extra) {
            std::vector<std::uint8_t> wav(formats::wavHeaderSize + 110, 128);
            formats::buildWavHeader(wav.data(), 110, 11025, 8, 1);
            std::ofstream(letters + name + ".wav", std::ios::binary)
                .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        }
        log = dir + "/sound.log";
        setenv("KALIMO_SOUND_LOG", log.c_str(), 1);
        platform::clearLaunches();
    }
    void TearDown() override {
        unsetenv("KALIMO_SOUND_LOG");
        VoiceTest::TearDown();
    }

    // The sounds started since the last clearPlayed, by name; "?" for an image that
    // is neither the beep nor the click.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        std::istringstream in(readFile(log));
        std::string time, kind, rest;
        while (in >> time >> kind && std::getline(in, rest)) {
            rest.erase(0, rest.find_first_not_of(' '));
            if (kind == "file") {
                std::string name = rest.substr(rest.find_last_of("/\\") + 1);
                out.push_back(name.substr(0, name.size() - 4));
            } else if (kind == "image") {
                out.push_back(rest.rfind("512 bytes", 0) == 0 ? "beep" : rest.rfind("256 bytes", 0) == 0 ? "click" : "?");
            }
        }
        return out;
    }
    int count(const std::string& sound) const {
        int n = 0;
        for (const std::string& s : played()) n += s == sound;
        return n;
    }
    // Both records: the log's names and the device's blocks (names(), which also
    // reads number words played as one image).
    void clearPlayed() {
        std::ofstream(log, std::ios::trunc);
        platform::audio::clearCapture();
    }

    // Keys that arrive one by one, each when the program next waits for a key.
    void script(const std::string& text) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(text, entries, error)) << error;
        platform::headless::loadScript(entries);
    }

    // Once the program waits for a key with nothing else due (the script used up),
    // runs `action`: it may look at the screen and load the keys that come next. An
    // action may ask for the next rest in turn.
    void whenResting(std::function<void()> action) {
        platform::headless::scheduleAt(platform::headless::now() + 100000000, std::move(action));
    }

    static std::string cp(const std::string& utf8) { return formats::utf8ToCp1252(utf8); }

    std::string log;
};

}  // namespace kalimo::testing
