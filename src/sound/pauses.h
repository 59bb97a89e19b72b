// The pauses after punctuation, in milliseconds; set for the current speed by the
// synthesizer's settings.
#pragma once

namespace sound {

struct PunctuationPauses {
    int fullStop = 250;
    int comma = 150;
    int colon = 200;
};

}  // namespace sound
