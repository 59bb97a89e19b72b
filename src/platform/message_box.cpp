#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/backend.h"
#include "formats/codepage.h"
#include "platform/headless/world.h"

namespace platform {

namespace {
std::mutex recordMutex;
std::vector<std::string> recorded;
}  // namespace

void showMessage(const std::string& text) {
    // A tool that never started a console writes to standard error: asking for the
    // backend (as the headless check does) would start one.
    bool started = std::string(backendName()) != "none";
    if (started && headless::active()) {
        std::lock_guard<std::mutex> lock(recordMutex);
        recorded.push_back(text);
        return;
    }
    if (started && backend().messageBox("KALIMO", text)) return;
    std::fprintf(stderr, "%s\n", formats::cp1252ToUtf8(text).c_str());
    std::fflush(stderr);
}

const std::vector<std::string>& shownMessages() { return recorded; }

void clearShownMessages() {
    std::lock_guard<std::mutex> lock(recordMutex);
    recorded.clear();
}

}  // namespace platform
