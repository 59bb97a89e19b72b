// Waiting on a speech engine's completion from the program's thread: at most the time
// given, and never past a message (a key) arriving for the thread, so the program sees
// the key as soon as the wave player would.
#pragma once

#include <functional>

namespace platform::speech {

// True as soon as `done` says so; false when `milliseconds` have passed or a message
// is queued for the thread first.
bool waitForCompletion(const std::function<bool()>& done, unsigned milliseconds);

}  // namespace platform::speech
