// The looping tone (the braille keyboard's announcement tones) on the wave device:
// the image's samples repeat on a device of their own until stopped. The headless
// world still sees every start and stop (headless::soundLoops).
#pragma once

namespace platform::audio {

// Makes the device-backed service the one `playSoundLoop` uses. Idempotent.
void installToneService();

}  // namespace platform::audio
