// The message pumps: every message waiting is translated and dispatched; a quit
// message ends the program.
#include "console/pumps.h"

#include "console/screen_state.h"
#include "platform/platform.h"

namespace console {

using namespace platform;
using namespace detail;

namespace {

void pump(WindowHandle filter) {
    Message m;
    while (peekMessage(m, filter, true)) {
        if (m.message == WM_QUIT) quitNow();
        translateMessage(m);
        dispatchMessage(m);
    }
}

}  // namespace

void pumpMessages() { pump(0); }
void pumpWindowMessages() {
    if (consoleWindow) pump(consoleWindow);
}

}  // namespace console
