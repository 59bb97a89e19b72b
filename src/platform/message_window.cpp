// Message-only windows and the count of background work (see platform.h).
#include <atomic>
#include <map>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/window_record.h"

namespace platform {

namespace {
// Created, destroyed and dispatched to on the program's thread only. Never destroyed:
// their owners may be statics that end after it.
std::map<WindowHandle, WindowProc>& windows() {
    static auto* all = new std::map<WindowHandle, WindowProc>;
    return *all;
}
// Far from the console window's handles, so the two never meet.
WindowHandle nextMessageWindow = 0x7E0000;
std::atomic<int> backgroundWork{0};
}  // namespace

WindowHandle createMessageWindow(WindowProc procedure) {
    if (!procedure) return 0;
    WindowHandle handle = nextMessageWindow++;
    windows()[handle] = procedure;
    return handle;
}

void destroyMessageWindow(WindowHandle window) {
    if (windows().erase(window)) detail::dropMessagesFor(window);
}

WindowProc detail::messageWindowProcedure(WindowHandle window) {
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : it->second;
}

void beginBackgroundWork() { ++backgroundWork; }

void endBackgroundWork() {
    if (--backgroundWork <= 0) {
        backgroundWork = 0;
        backend().wake();
    }
}

bool backgroundWorkRunning() { return backgroundWork.load() > 0; }

}  // namespace platform
