// The synthesizer library with the voice the build made, for the tests: each test
// starts with the voice loaded and default settings, and ends with it closed.
#pragma once

#include <gtest/gtest.h>
#include <kalimo_mbrola.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mbrolatest {

inline std::string voicePath() { return std::string(KALIMO_BIN_DIR) + "/../share/kalimo/tts/br4"; }

inline std::string errorText() {
    char text[256];
    lastErrorStr_MBR(text, sizeof text);
    return text;
}

// Everything readable now.
inline std::vector<std::int16_t> readAll() {
    std::vector<std::int16_t> out;
    short buffer[1000];
    int n;
    while ((n = read_MBR(buffer, 1000)) > 0) out.insert(out.end(), buffer, buffer + n);
    return out;
}

// Writes the lines, ends the utterance and returns its samples.
inline std::vector<std::int16_t> speak(const std::string& lines) {
    write_MBR(lines.c_str());
    flush_MBR();
    return readAll();
}

class Synth : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(init_MBR(voicePath().c_str()), 0) << errorText();
        setNoError_MBR(0);
        setVolumeRatio_MBR(1);
    }
    void TearDown() override {
        close_MBR();
        setFreq_MBR(16000);
        setParser_MBR(nullptr, nullptr);
    }
};

}  // namespace mbrolatest
