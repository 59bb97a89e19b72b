#include "platform/audio/capture.h"

namespace platform::audio {

namespace {
std::vector<CapturedSession> sessionList;
std::vector<CapturedBlock> blockList;
unsigned failCode = 0;
int failCount = 0;
std::uint64_t clearCount = 0;
}  // namespace

const std::vector<CapturedSession>& capturedSessions() { return sessionList; }
const std::vector<CapturedBlock>& capturedBlocks() { return blockList; }

void clearCapture() {
    sessionList.clear();
    blockList.clear();
    failCode = 0;
    failCount = 0;
    ++clearCount;
}

void failOpenings(unsigned code, int count) {
    failCode = code;
    failCount = count;
}

std::vector<CapturedSession>& detail::sessions() { return sessionList; }
std::vector<CapturedBlock>& detail::blocks() { return blockList; }
std::uint64_t detail::epoch() { return clearCount; }

unsigned detail::takeOpeningFailure() {
    if (failCode == 0 || failCount == 0) return 0;
    if (failCount > 0) --failCount;
    return failCode;
}

}  // namespace platform::audio
