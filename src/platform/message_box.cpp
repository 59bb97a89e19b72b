#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/headless.h"

namespace platform {

namespace {
std::mutex recordMutex;
std::vector<std::string> recorded;
}  // namespace

void showMessage(const std::string& text) {
    if (headless::active()) {
        std::lock_guard<std::mutex> lock(recordMutex);
        recorded.push_back(text);
        return;
    }
    // Asking for backend() before start-up would start one; a tool that never
    // opened a console writes to standard error instead.
    if (std::string(backendName()) != "none" && backend().messageBox("KALIMO", text)) return;
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(text).c_str());
    std::fflush(stderr);
}

const std::vector<std::string>& shownMessages() { return recorded; }

void clearShownMessages() {
    std::lock_guard<std::mutex> lock(recordMutex);
    recorded.clear();
}

}  // namespace platform
