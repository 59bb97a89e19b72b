#include "speech/sound.h"

#include "platform/platform.h"
#include "speech/input.h"

namespace speech {

void speakBeep() {
    platform::messageBeep(0);
    flushKeys();
}

void speakClick() {}

}  // namespace speech
