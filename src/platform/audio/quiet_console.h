// A console backend that shows nothing and keeps real time: the program runs as
// with a screen (window record, message queue, real sleeps and waits), but there is
// no display and no input besides what is posted. For runs on a real sound device
// without a screen: the device benchmarks and the device test.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace platform::audio {

std::unique_ptr<Backend> makeQuietBackend();

}  // namespace platform::audio
