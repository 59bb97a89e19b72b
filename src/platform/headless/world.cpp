/*
 * Simulates the console on a virtual clock, with no real window or keyboard. Scheduled events sit
 * in a map ordered by time; waiting and sleeping move the clock along it and run what falls due.
 * Key strokes, from the script or from a test, become posted window messages, so the program reads
 * them through its normal queue. Drawing goes to a grid of cells and, on request, to a list of
 * calls. The free functions at the end reach into the installed backend, so a world must be active
 * before nearly all of them are used.
 */
#include "platform/headless/world.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/headless/capture.h"
#include "platform/backend.h"
#include "formats/codepage.h"
#include "platform/platform.h"
#include "platform/shell_execute.h"
#include "platform/wave_out.h"
#include "platform/window_record.h"

namespace platform {

void clearExitHandlers();
namespace detail {
void resetWindowRecord();
}

namespace {

class HeadlessBackend : public Backend {
public:
    const char* name() const override { return "headless"; }

    bool start() override {
        // The wall clock at virtual time 0; localTime adds the virtual seconds to it, so it moves
        // no faster than the program's own waits.
        baseTime_ = std::time(nullptr);
        const char* path = std::getenv("KALIMO_KEYS");
        if (path && *path) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "KALIMO_KEYS=%s: the key script cannot be read\n", path);
                return false;
            }
            std::stringstream text;
            text << in.rdbuf();
            std::vector<ScriptEntry> entries;
            std::string error;
            if (!parseKeyScript(text.str(), entries, error)) {
                std::fprintf(stderr, "%s: %s\n", path, error.c_str());
                return false;
            }
            loadScript(entries);
        }
        return true;
    }
    void shutdown() override {}

    void pollEvents() override {}

    // The order of the cases matters: real background work first, then a script entry that waits
    // for a key, then the next scheduled event, then the plain timeout. One case is handled per
    // call. A negative timeout means no limit, and reaching the end with one means that nothing
    // could ever wake the program.
    void waitEvents(int timeoutMs) override {
        if (backgroundWorkRunning()) {
            waitForBackgroundWork(timeoutMs);
            return;
        }
        if (detail::waitingForKey() && scriptWaitsForKey()) {
            deliverNext();
            return;
        }
        // At time 100 with a timeout of 50, an event at 140 moves the clock to 140 and runs; one
        // at 160 is left alone and the clock goes to 150 below. An event exactly at the limit
        // still runs.
        if (!events_.empty() && (timeoutMs < 0 || events_.begin()->first.first <= now_ + timeoutMs)) {
            advanceTo(events_.begin()->first.first);
            return;
        }
        if (timeoutMs >= 0) {
            advanceTo(now_ + static_cast<std::uint64_t>(timeoutMs));
            return;
        }
        std::fprintf(stderr,
                     "headless console: the program waits for a message at %llu ms, but nothing is queued or "
                     "scheduled%s\n",
                     static_cast<unsigned long long>(now_),
                     next_ >= script_.size() && !script_.empty() ? " (the key script has ended)" : "");
        exitProgram(headless::deadlockExitCode);
    }
    void wake() override {
        {
            // Setting the flag under the mutex closes the gap between the waiter's test of woken_
            // and its sleep, where a notification would otherwise be lost.
            std::lock_guard<std::mutex> lock(wakeMutex_);
            woken_ = true;
        }
        wakeCondition_.notify_all();
    }

    // A platform thread works for the program: the clock stands still and the wait
    // lasts in real time, until the thread posts something, ends, or the time passes.
    void waitForBackgroundWork(int timeoutMs) {
        // For a negative timeout this deadline is a dummy; both places that use it test timeoutMs
        // first.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        std::unique_lock<std::mutex> lock(wakeMutex_);
        while (!woken_ && backgroundWorkRunning() && !detail::queueHasMessages()) {
            // Waiting in slices of 5 ms rechecks the background work and the message queue, whose
            // changes need not come with a call to wake.
            auto step = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
            if (timeoutMs >= 0 && step > deadline) step = deadline;
            wakeCondition_.wait_until(lock, step);
            if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) break;
        }
        // The wake is used up here, so that it does not cut the next wait short.
        woken_ = false;
    }

    SystemMetrics systemMetrics() const override { return SystemMetrics{}; }

    bool createWindow(const std::string& title, int width, int height) override {
        title_ = title;
        clientWidth_ = width;
        clientHeight_ = height;
        surface_.resize(0, 0);   // until the console says what grid it shows
        shown_ = false;
        closeEnabled_ = false;
        return true;
    }
    void showWindow(bool) override { shown_ = true; }
    void destroyWindow() override { shown_ = false; }
    void setTitle(const std::string& title) override { title_ = title; }
    void enableCloseItem() override { closeEnabled_ = true; }
    Rect clientRect() const override { return {0, 0, clientWidth_, clientHeight_}; }
    Rect windowRect() const override {
        SystemMetrics sm;
        return {0, 0, clientWidth_ + 2 * sm.frameWidth, clientHeight_ + 2 * sm.frameHeight + sm.captionHeight};
    }
    bool isActive() const override { return active_; }

    FontHandle createFont(const FontRequest& request) override {
        FontMetrics m;
        // Metrics are made up from the request alone. A height of 20 with no width gives an
        // average width of 10 and an ascent of 15; a height of zero or less becomes 16.
        m.height = request.height > 0 ? request.height : 16;
        m.averageWidth = request.width > 0 ? request.width : std::max(1, m.height / 2);
        m.ascent = m.height * 3 / 4;
        fonts_[nextFont_] = m;
        return nextFont_++;
    }
    void deleteFont(FontHandle font) override { fonts_.erase(font); }
    FontMetrics fontMetrics(FontHandle font) const override {
        auto it = fonts_.find(font);
        // A deleted or unknown handle gives default metrics, not an error.
        return it == fonts_.end() ? FontMetrics{} : it->second;
    }

    void setGrid(int columns, int rows, FontHandle) override { surface_.resize(columns, rows); }
    void showCells(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) override {
        surface_.write(row, column, text, count, fg, bg);
        log({headless::DrawCall::Text, column, row, std::string(reinterpret_cast<const char*>(text), count), fg, bg, {},
             {}});
    }
    void scrollUp(const Rect& cells, Rgb fill) override {
        surface_.scrollUp(cells, fill);
        log({headless::DrawCall::Scroll, 0, 0, {}, fill, fill, cells, {}});
    }
    // The magnifier's picture is only recorded: the world has cells, not pixels.
    BitmapHandle snapshot(int width, int height) override {
        log({headless::DrawCall::Snapshot, 0, 0, {}, {}, {}, {0, 0, width, height}, {}});
        // No picture is stored behind the handle; the number just sets one snapshot apart from
        // another.
        return nextBitmap_++;
    }
    void stretch(BitmapHandle, const Rect& source, const Rect& dest) override {
        log({headless::DrawCall::Stretch, 0, 0, {}, {}, {}, source, dest});
    }
    void present() override {}

    void caretAt(int column, int row) override { caret_ = {true, true, column, row}; }
    void caretOff() override { caret_ = {}; }

    bool setClipboard(const std::string& text) override {
        if (!clipboardAvailable_) return false;
        clipboard_ = text;
        return true;
    }
    bool getClipboard(std::string& text) override {
        if (!clipboardAvailable_) return false;
        text = clipboard_;
        return true;
    }
    void beep(unsigned) override { beeps_.push_back(now_); }

    std::uint64_t tickCount() override { return now_; }
    // Sleeping also runs the events that fall due meanwhile, so keys can be posted and callbacks
    // can run inside this call.
    void sleep(unsigned ms) override { advanceTo(now_ + ms); }
    LocalTime localTime() override {
        // Whole seconds go into the date and the rest into the milliseconds: at 2500 the result is
        // base time plus 2 s, and 500 ms.
        std::time_t t = baseTime_ + static_cast<std::time_t>(now_ / 1000);
        std::tm tm{};
        localtime_r(&t, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(now_ % 1000)};
    }

    std::string screenText() const override { return surface_.text(); }

    // ---- the world ----
    void scheduleAt(std::uint64_t time, std::function<void()> event) {
        // A time already past is raised to now. The sequence number keeps keys unique and runs
        // events of equal time in the order they were scheduled.
        events_.emplace(std::make_pair(std::max(time, now_), sequence_++), std::move(event));
    }
    // The loop looks at the map afresh each round, so an event that schedules another one within
    // `time` gets that one run too.
    void advanceTo(std::uint64_t time) {
        while (!events_.empty() && events_.begin()->first.first <= time) {
            auto it = events_.begin();
            now_ = std::max(now_, it->first.first);
            auto event = std::move(it->second);
            // The event leaves the map before it is called, because it may schedule more or
            // advance the clock itself; a nested call would otherwise run it again.
            events_.erase(it);
            event();
        }
        // A nested advance may have taken the clock beyond `time`, and a caller may pass a time
        // gone by; the clock must not run backwards in either case.
        now_ = std::max(now_, time);
    }

    void loadScript(const std::vector<ScriptEntry>& entries) {
        script_ = entries;
        next_ = 0;
        // The first entry's delay counts from the moment of loading.
        lastDelivery_ = now_;
        scheduleScriptEntry();
    }
    bool scriptFinished() const { return next_ >= script_.size(); }

    void postKey(std::uint32_t message, const KeyStroke& k, int wParam) {
        Message m;
        m.window = hostWindow();
        m.message = message;
        m.wParam = static_cast<WParam>(wParam);
        m.lParam = message == WM_KEYUP || message == WM_SYSKEYUP ? static_cast<LParam>(0xC0000001) : 1;
        m.keyState = k.modifiers;
        // With no host window the key is dropped, not kept for a later one.
        if (m.window) postInputMessage(m);
    }
    // Alt+X is sent as a system key, but Ctrl+Alt+X as an ordinary one; F10 counts as a system key
    // unless Ctrl is held. Down and up both ask here, so the two messages of a stroke match.
    static bool systemKey(const KeyStroke& k) {
        bool alt = k.modifiers & MOD_MENU_DOWN, ctrl = k.modifiers & MOD_CONTROL_DOWN;
        return (alt && !ctrl) || (k.virtualKey == VK_F10 && !ctrl);
    }
    // A stroke may have a virtual key, a character or both: 0 means no virtual key and a negative
    // character means none, and that message is left out.
    void keyDown(const KeyStroke& k) {
        if (k.virtualKey) postKey(systemKey(k) ? WM_SYSKEYDOWN : WM_KEYDOWN, k, k.virtualKey);
        if (k.character >= 0) postKey(WM_CHAR, k, k.character);
    }
    void keyUp(const KeyStroke& k) {
        if (k.virtualKey) postKey(systemKey(k) ? WM_SYSKEYUP : WM_KEYUP, k, k.virtualKey);
    }
    void press(const KeyStroke& k) {
        keyDown(k);
        keyUp(k);
    }

    void log(headless::DrawCall call) {
        // Calls made while recording is off are lost, but the cell surface is updated all the
        // same.
        if (!recording_) return;
        call.time = now_;
        calls_.push_back(std::move(call));
    }

    std::uint64_t now_ = 0;
    std::time_t baseTime_ = 0;
    // Guards woken_ alone. The clock, the events and the script have no lock, so other threads
    // must keep to wake.
    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool woken_ = false;
    // Keyed by due time, then sequence number, so begin() is the next event to run.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> events_;
    std::uint64_t sequence_ = 0;
    std::vector<ScriptEntry> script_;
    std::size_t next_ = 0;
    std::uint64_t lastDelivery_ = 0;

    std::string title_;
    bool shown_ = false, closeEnabled_ = false, active_ = true;
    int clientWidth_ = 0, clientHeight_ = 0;
    CellSurface surface_;
    std::map<int, FontMetrics> fonts_;
    int nextFont_ = 1;
    BitmapHandle nextBitmap_ = 1;
    headless::CaretState caret_;
    std::string clipboard_;
    bool clipboardAvailable_ = true;
    std::vector<std::uint64_t> beeps_;
    std::vector<headless::SoundLoopEvent> loops_;
    bool recording_ = false;
    std::vector<headless::DrawCall> calls_;

private:
    // A negative delay marks an entry that no event is scheduled for; waitEvents delivers it.
    bool scriptWaitsForKey() const { return next_ < script_.size() && script_[next_].delayMs < 0; }
    void scheduleScriptEntry() {
        if (next_ >= script_.size() || script_[next_].delayMs < 0) return;
        std::size_t which = next_;
        // After a delivery at 1000, a delay of 200 puts the entry at 1200, however long the
        // program took to read the earlier key.
        scheduleAt(lastDelivery_ + static_cast<std::uint64_t>(script_[next_].delayMs), [this, which] {
            // The index check skips the event if the script has moved on from this entry.
            if (next_ == which) deliverNext();
        });
    }
    // Needs next_ to be inside the script; both callers make sure of that. For the chord "f d" the
    // messages run f down, d down, f up, d up, so the keys overlap.
    void deliverNext() {
        const ScriptEntry& e = script_[next_];
        if (e.chord) {
            for (const KeyStroke& k : e.keys) keyDown(k);
            for (const KeyStroke& k : e.keys) keyUp(k);
        } else {
            for (const KeyStroke& k : e.keys) press(k);
        }
        ++next_;
        lastDelivery_ = now_;
        // Must follow the two updates above, since it reads the new position and measures from
        // this delivery.
        scheduleScriptEntry();
    }
};

// Null when another kind of backend is installed; callers that cannot go on without the world use
// need() instead.
HeadlessBackend* world() { return dynamic_cast<HeadlessBackend*>(&backend()); }
HeadlessBackend& need() {
    HeadlessBackend* w = world();
    if (!w) {
        std::fprintf(stderr, "the headless world is used while another console backend runs\n");
        std::abort();
    }
    return *w;
}

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

namespace headless {

// Replacing the backend is what sets the clock to 0 and discards events, script, clipboard and
// recorded output, since they are its fields. State outside it has to be reset by the separate
// calls here. The script named by KALIMO_KEYS, if set, is loaded into the new world too.
void resetWorld() {
    platform::resetWaveOut();   // no device or queued block of an earlier world
    detail::resetWindowRecord();
    auto b = makeHeadlessBackend();
    b->start();
    installBackend(std::move(b));
    clearExitHandlers();
    clearLaunches();
    setExitThrows(true);
    setWaitingForKey(false);
    audio::keepCapture(audio::CaptureKeep::recent);
}

bool active() { return world() != nullptr; }
std::uint64_t now() { return need().now_; }
void scheduleAt(std::uint64_t time, std::function<void()> event) { need().scheduleAt(time, std::move(event)); }
void scheduleAfter(std::uint64_t delay, std::function<void()> event) {
    need().scheduleAt(need().now_ + delay, std::move(event));
}
void advanceTo(std::uint64_t time) { need().advanceTo(time); }
void setLocalTime(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // Lets mktime work out whether daylight saving time applies to this date.
    tm.tm_isdst = -1;
    // The clock itself is not touched: at virtual time 5000, localTime then reports five seconds
    // after `t`.
    need().baseTime_ = std::mktime(&tm);
}

void press(const KeyStroke& key) { need().press(key); }
void pressCombo(const std::string& combo) {
    KeyStroke k;
    // A misspelt key in a test ends the process at once, unlike one in a script, which is reported
    // as an error.
    if (!parseKeyCombo(combo, k)) {
        std::fprintf(stderr, "unknown key '%s'\n", combo.c_str());
        std::abort();
    }
    need().press(k);
}
void typeText(const std::string& utf8) {
    for (char c : formats::utf8ToCp1252(utf8)) need().press(strokeForCharacter(static_cast<std::uint8_t>(c)));
}
void keyDown(const KeyStroke& key) { need().keyDown(key); }
void keyUp(const KeyStroke& key) { need().keyUp(key); }
void loadScript(const std::vector<ScriptEntry>& entries) { need().loadScript(entries); }
bool scriptFinished() { return need().scriptFinished(); }
void setActive(bool a) { need().active_ = a; }
void mouse(std::uint32_t message, int x, int y) {
    Message m;
    m.window = hostWindow();
    m.message = message;
    // y goes in the upper 16 bits and x in the lower: x = 10, y = 2 gives 0x2000A. The mask keeps
    // the sign bits of a negative x out of y's half.
    m.lParam = static_cast<LParam>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF));
    if (m.window) postInputMessage(m);
}
void closeButton() {
    // Posted, so the program acts on it when it reads its queue. closeEnabled_ is not consulted.
    if (WindowHandle w = hostWindow()) postMessage(w, WM_CLOSE, 0, 0);
}
void setClipboardAvailable(bool available) { need().clipboardAvailable_ = available; }

void recordDrawCalls(bool on) { need().recording_ = on; }
// The reference points into the current backend and ends with it at resetWorld.
const std::vector<DrawCall>& drawCalls() { return need().calls_; }
void clearDrawCalls() { need().calls_.clear(); }
const CellSurface& surface() { return need().surface_; }
std::string screenText() { return need().surface_.text(); }
std::string title() { return need().title_; }
bool titleCloseEnabled() { return need().closeEnabled_; }
bool windowShown() { return need().shown_; }
CaretState caret() { return need().caret_; }
std::string clipboard() { return need().clipboard_; }
std::vector<std::uint64_t> beeps() { return need().beeps_; }
const std::vector<SoundLoopEvent>& soundLoops() { return need().loops_; }
void noteSoundLoop(bool started, const std::vector<std::uint8_t>& image) {
    // Asks world() and not need(), so that under another backend the call does nothing instead of
    // aborting.
    if (HeadlessBackend* w = world()) w->loops_.push_back({w->now_, started, image});
}

}  // namespace headless
}  // namespace platform
