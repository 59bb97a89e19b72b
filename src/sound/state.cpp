#include "sound/state.h"

namespace sound {

SpeechState& state() {
    static SpeechState shared;
    return shared;
}

}  // namespace sound
