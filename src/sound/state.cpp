#include "sound/state.h"

#include <random>

#include "formats/riff.h"

namespace sound {

std::vector<std::uint8_t> makeClickSound() {
    std::vector<std::uint8_t> click(formats::wavHeaderSize + 257, 128);
    std::minstd_rand noise(1123);
    for (int i = 0; i < 65; ++i) click[formats::wavHeaderSize + i] = static_cast<std::uint8_t>(128 + noise() % 60);
    return click;
}

SpeechState& state() {
    static SpeechState shared;
    return shared;
}

}  // namespace sound
