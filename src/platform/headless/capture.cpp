/*
 * Holds the record of device openings and submitted blocks in two logs of the same kind, next to
 * the state that makes openings fail on request. An entry is added once and gets a serial; later
 * updates look it up by that serial and must cope with nullptr. All of it is global to the process
 * and has no lock.
 */
#include "platform/headless/capture.h"

namespace platform::audio {

namespace {
// Entries in the order they came, numbered by serial from `first` on.
template <typename T>
struct Log {
    std::vector<T> items;
    std::uint64_t first = 1;   // serial of items[0]; 0 names no entry

    // Without `full`, the 17th entry finds 16 stored, drops serials 1 to 8, sets `first` to 9 and
    // returns 9 + 9 - 1 = 17.
    std::uint64_t add(T item, bool full) {
        // Dropping in halves keeps the cost per entry constant.
        if (!full && items.size() >= 2 * recentCaptures) {
            std::size_t drop = items.size() - recentCaptures;
            items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(drop));
            first += drop;
        }
        items.push_back(std::move(item));
        return first + items.size() - 1;
    }
    // The pointer lasts until the next add or clear, as both can move or destroy items.
    T* find(std::uint64_t serial) {
        if (serial < first || serial - first >= items.size()) return nullptr;
        return &items[serial - first];
    }
    void clear() {
        // Moving `first` past the old entries keeps their serials from matching new ones.
        first += items.size();
        items.clear();
    }
};

Log<CapturedSession> sessionLog;
Log<CapturedBlock> blockLog;
unsigned sessionsOpened = 0;   // since the last clear
CaptureKeep kept = CaptureKeep::nothing;
unsigned failCode = 0;
int failCount = 0;
}  // namespace

const std::vector<CapturedSession>& capturedSessions() { return sessionLog.items; }
const std::vector<CapturedBlock>& capturedBlocks() { return blockLog.items; }

void clearCapture() {
    sessionLog.clear();
    blockLog.clear();
    sessionsOpened = 0;
    failCode = 0;
    failCount = 0;
}

void keepCapture(CaptureKeep keep) { kept = keep; }
bool detail::capturing() { return kept != CaptureKeep::nothing; }

void failOpenings(unsigned code, int count) {
    failCode = code;
    failCount = count;
}

std::uint64_t detail::openSession(const WaveFormat& format, std::uint64_t openedAt) {
    return sessionLog.add({++sessionsOpened, format, openedAt, -1}, kept == CaptureKeep::everything);
}
CapturedSession* detail::session(std::uint64_t serial) { return sessionLog.find(serial); }
std::uint64_t detail::addBlock(CapturedBlock block) { return blockLog.add(std::move(block), kept == CaptureKeep::everything); }
CapturedBlock* detail::block(std::uint64_t serial) { return blockLog.find(serial); }

unsigned detail::takeOpeningFailure() {
    if (failCode == 0 || failCount == 0) return 0;
    // A negative count is never reduced, so the failure then lasts until it is replaced or
    // cleared.
    if (failCount > 0) --failCount;
    return failCode;
}

}  // namespace platform::audio
