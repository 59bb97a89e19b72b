// A voice made for tests: every character sound, number, date and announcement word
// as a WAV of the same length whose first two samples name it, so what was played
// can be read back from the captured device blocks, in order, with its times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/world.h"

namespace kalimo::testing {

constexpr std::size_t fixtureSamples = 2205;   // 200 ms at 11025 Hz

struct Heard {
    std::string name;       // "_65", "_zero", "click", "beep", or "?" for other sound
    std::uint64_t startMs;  // virtual time the sound began
};

class VoiceTest : public WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Everything the device received, cut back into the recordings it came from.
    std::vector<Heard> heard() const;
    // Recordings and signals only: the words' units and noise are left out.
    std::vector<std::string> names() const;
    // Rewrites the test database with these units (name, sample count); reopen with speechInit.
    void writeUnits(const std::vector<std::pair<std::string, std::size_t>>& units);
    std::vector<std::string> unitNames;
    std::string dir, letters;
};

}  // namespace kalimo::testing
