#include "platform/speech/completion.h"

#include <algorithm>
#include <chrono>

#include "platform/platform.h"
#include "platform/window_record.h"

namespace platform::speech {

bool waitForCompletion(const std::function<bool()>& done, unsigned milliseconds) {
    // Real time bounds the wait where the headless clock stands still (background
    // work), the program's clock where it runs ahead of real time (virtual time).
    auto realStart = std::chrono::steady_clock::now();
    std::uint64_t start = tickCount();
    for (;;) {
        if (done()) return true;
        if (detail::queueHasMessages()) return false;
        auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart);
        std::uint64_t elapsed = std::max<std::uint64_t>(tickCount() - start, static_cast<std::uint64_t>(real.count()));
        if (elapsed >= milliseconds) return false;
        waitMessageTimeout(static_cast<unsigned>(milliseconds - elapsed));
    }
}

}  // namespace platform::speech
