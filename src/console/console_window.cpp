// The console window: its opening with the settings' font and size, the window
// procedure that hands keys, focus, painting and the mouse to their modules, and the
// caret while the program waits for a key.
#include <algorithm>

#include "console/appearance.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/screen_state.h"
#include "formats/codepage.h"
#include "platform/platform.h"

namespace console {

using namespace platform;
using namespace detail;

WindowHandle consoleWindow = 0;
bool breakCheck = true;
WaveDoneHook waveDoneHook;

namespace {

void sizeLimits(MinMaxInfo* info) {
    takeCellMetrics();
    if (!info) return;
    SystemMetrics sm = systemMetrics();
    info->maxWidth = info->maxTrackWidth = std::min(screenColumns * screen.cellWidth, sm.screenWidth) + 2 * sm.frameWidth;
    info->maxHeight = info->maxTrackHeight =
        std::min(sm.captionHeight + screenRows * screen.cellHeight, sm.screenHeight) + 2 * sm.frameHeight;
    info->minTrackWidth = 2 * sm.frameWidth + 16 * screen.cellWidth;
    info->minTrackHeight = 2 * sm.frameHeight + 4 * screen.cellHeight + sm.captionHeight;
}

}  // namespace

LResult detail::windowProcedure(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    consoleWindow = window;
    switch (message) {
    case WM_CREATE:
        screen.chars.assign(screenColumns * screenRows, ' ');
        screen.attrs.assign(screenColumns * screenRows, currentAttribute);
        textArea = TextArea{};
        screen.open = true;
        return 0;
    case WM_DESTROY:
        screen.chars.clear();
        screen.attrs.clear();
        screen.cursorX = screen.cursorY = 0;
        postQuitMessage(0);
        screen.open = false;
        return 0;
    case WM_SETFOCUS:
        screen.focused = true;
        if (screen.waitingKey) showCaretNow();
        return 0;
    case WM_KILLFOCUS:
        if (screen.waitingKey) destroyCaret();
        screen.focused = false;
        return 0;
    case WM_PAINT:
        paint();
        return 0;
    case WM_CLOSE:
        closeConsole();
    case WM_GETMINMAXINFO:
        sizeLimits(reinterpret_cast<MinMaxInfo*>(lParam));
        return 0;
    case WM_KEYDOWN:
        noteKeyMessage(message, wParam, lParam);
        onKeyDownMessage(wParam);
        return 0;
    case WM_SYSKEYUP:
        noteKeyMessage(message, wParam, lParam);
        return defWindowProc(window, message, wParam, lParam);
    case WM_KEYUP:
        noteKeyMessage(message, wParam, lParam);
        if (brailleMode() != 0 && onBrailleKeyUp(wParam)) return 0;
        return defWindowProc(window, message, wParam, lParam);
    case WM_CHAR:
        onCharMessage(wParam);
        return 0;
    case WM_SYSKEYDOWN:
        noteKeyMessage(message, wParam, lParam);
        if (!breakCheck || wParam == static_cast<WParam>(VK_LEFT) || wParam == static_cast<WParam>(VK_RIGHT)) {
            onKeyDownMessage(wParam);
            return 0;
        }
        return defWindowProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        magnifierMove(lParam);
        return 0;
    case WM_RBUTTONDOWN:
        magnifierDown(window, lParam);
        return 0;
    case WM_RBUTTONUP:
        magnifierUp(window);
        return 0;
    case MM_WOM_DONE:
        if (waveDoneHook.enabled && waveDoneHook.handler) {
            waveDoneHook.handler(window, wParam, lParam);
            return 0;
        }
        return defWindowProc(window, message, wParam, lParam);
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

void startUp() {
    screen = ScreenState{};
    consoleWindow = 0;
    currentAttribute = 0x0F;
    textArea = TextArea{};
    breakCheck = true;
    waveDoneHook = WaveDoneHook{};
    appearance = Appearance{};
    resetKeyboard();
    bindStandardStreams();
    // The title is the program's own path, in the console's code page, as long as the
    // title buffer allows.
    screen.title = formats::utf8ToCp1252(modulePath());
    if (screen.title.size() > 79) screen.title.resize(79);
    addExitHandler(exitHandler);
}

void openConsole() {
    if (screen.open || screen.closing) return;
    readAppearance();
    takeCellMetrics();
    SystemMetrics sm = systemMetrics();
    screen.outerWidth = 2 * sm.frameWidth + screenColumns * screen.cellWidth;
    screen.outerHeight = 2 * sm.frameHeight + screenRows * screen.cellHeight + sm.captionHeight;
    consoleWindow = createWindow(windowProcedure, screen.title, screen.outerWidth, screen.outerHeight);
    if (!consoleWindow || !screen.open) return;
    setCellGrid(consoleWindow, screenColumns, screenRows, appearance.font);
    showWindow(consoleWindow, appearance.maximized);
    updateWindow(consoleWindow);
    setBrailleMode(appearance.brailleMode);
}

void setWaitingForKey(bool waiting) {
    if (waiting == screen.waitingKey) return;
    if (waiting) {
        screen.waitingKey = true;
        if (screen.focused) showCaretNow();
    } else {
        if (screen.focused) destroyCaret();
        screen.waitingKey = false;
    }
    platform::setWaitingForKey(waiting);
}

}  // namespace console
