// The magnifier: while the right button is held, a picture of the window taken at
// the press is shown zoomed so that the point under the mouse stays under it.
#include <algorithm>

#include "console/appearance.h"
#include "console/screen_state.h"
#include "platform/platform.h"

namespace console {

using namespace platform;
using namespace detail;

namespace {

void zoomView(LParam lParam) {
    auto x = static_cast<int>(static_cast<std::uint32_t>(lParam) & 0xFFFF);
    auto y = static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF);
    int f = std::max(1, appearance.zoomFactor);
    int left = std::max(0, x - x / f), top = std::max(0, y - y / f);
    stretchBitmap(consoleWindow, screen.snapshot,
                  Rect{left, top, left + screen.outerWidth / f, top + screen.outerHeight / f},
                  Rect{0, 0, screen.outerWidth, screen.outerHeight});
}

}  // namespace

void detail::magnifierDown(WindowHandle window, LParam lParam) {
    if (screen.magnifying) return;
    screen.magnifying = true;
    screen.snapshot = snapshotClient(window, screen.outerWidth, screen.outerHeight);
    zoomView(lParam);
}

void detail::magnifierMove(LParam lParam) {
    if (screen.magnifying) zoomView(lParam);
}

void detail::magnifierUp(WindowHandle window) {
    if (screen.magnifying) {
        screen.magnifying = false;
        freeBitmap(screen.snapshot);
        screen.snapshot = 0;
    }
    invalidate(window, nullptr, true);
}

}  // namespace console
