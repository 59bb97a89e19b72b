// Internal glue between the queue (messages.cpp) and the window record (window.cpp).
#pragma once

#include <string>

#include "platform/types.h"

namespace platform::detail {

bool queueHasMessages();
void dropMessagesFor(WindowHandle window);
// A WM_PAINT for a window with a pending update region that matches `filter`.
bool pendingPaint(Message& out, WindowHandle filter);
WindowProc procedureOf(WindowHandle window);
WindowProc messageWindowProcedure(WindowHandle window);
const std::string& programPathRef();
bool waitingForKey();
// The host has a screen for the window backend (an X or Wayland display here).
bool displayAvailable();

}  // namespace platform::detail
