// How the program ends: closing the console, the quit message, and the window
// left behind, marked as finished, when the program ends without closing it.
#include "console/appearance.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/screen_state.h"
#include "platform/platform.h"

namespace console {

using namespace platform;
using namespace detail;

void detail::quitNow() {
    if (screen.focused && screen.waitingKey) destroyCaret();
    exitProgram(255);
}

// Runs when the program ends, before the handlers installed earlier.
void detail::exitHandler() {
    if (!screen.open || !isWindow(consoleWindow)) return;
    setWindowTitle(consoleWindow, "Programa terminado");
    enableCloseItem(consoleWindow);
    breakCheck = false;
    setWindowProc(consoleWindow, defWindowProc);
}

void closeConsole(int exitCode) {
    if (screen.open && !screen.closing) {
        screen.closing = true;
        while (keyAvailable()) getKey();
        if (appearance.font) {
            deleteFont(appearance.font);
            appearance.font = 0;
        }
        setWindowProc(consoleWindow, defWindowProc);
        destroyWindow(consoleWindow);
        screen.open = false;
    }
    exitProgram(exitCode);
}

}  // namespace console
