// The terminal console: the window is the terminal itself, its size counted in cells. Keys
// come from the tty in raw mode through the key parser; the console's cells go to a
// cell surface that the screen writer sends out at the end of each drawing batch.
//
// The terminal is always given back as it was found: by shutdown(), at exit, and on
// the signals that end the process (the handler restores it with async-signal-safe
// calls only, then re-raises the signal with the action it had before). A stop
// (SIGTSTP) gives it back for the shell too, and SIGCONT takes it again and repaints.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/base64.h"
#include "platform/backend.h"
#include "platform/cell_surface.h"
#include "formats/codepage.h"
#include "platform/terminal/key_parser.h"
#include "platform/terminal/screen_writer.h"

namespace platform {

namespace {

// ---- process-wide terminal state (signal handlers reach it) ---------------------
// Leaves the alternate screen last, so that nothing of ours stays on the shell's
// screen. CAN first ends a sequence that a signal may have cut in half. The keyboard
// modes go back before the screen does: a terminal keeps them per screen.
constexpr char restoreSequence[] = "\x18\x1b[<u\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[23;0t";
// Title saved, alternate screen, no autowrap (the last column stays put), no cursor;
// pastes marked (bracketed paste), and where the terminal offers the progressive
// keyboard protocol, every key reported with its release and text (flags 1, 2, 8
// and 16), so that Ctrl alone can silence. Terminals without them ignore both.
constexpr char setupSequence[] = "\x1b[22;0t\x1b[?1049h\x1b[>27u\x1b[?2004h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";

struct termios savedModes;
struct termios rawModes;
volatile std::sig_atomic_t terminalOwned = 0;   // between start and shutdown
volatile std::sig_atomic_t modesApplied = 0;    // raw mode and our screen are on now
volatile std::sig_atomic_t resizePending = 0;   // SIGWINCH or a resume: measure and repaint
std::atomic<int> wakeWriteFd{-1};
int wakeReadFd = -1;

constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int handledSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGTSTP, SIGCONT, SIGWINCH};
constexpr int maxSignal = 65;
struct sigaction previousActions[maxSignal];
bool installed[maxSignal];

// Async-signal-safe: write() until done or failed.
void writeRaw(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd p{STDOUT_FILENO, POLLOUT, 0};
                if (::poll(&p, 1, 100) > 0) continue;
            }
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeString(const std::string& s) { writeRaw(s.data(), s.size()); }

void notifyWake() {
    int fd = wakeWriteFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        char b = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);   // a full pipe already wakes
    }
}

// While the screen is ours, messages that libraries print on standard error (a sound
// server that is not there, say) would land in the middle of it: they go to a log
// file instead, and standard error is the terminal again when we give it back.
int savedStderr = -1;   // the terminal's standard error while redirected
int stderrLog = -1;

void openStderrLog() {
    if (stderrLog >= 0 || !::isatty(STDERR_FILENO)) return;
    const char* home = std::getenv("HOME");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string dir = cache && *cache ? std::string(cache) + "/kalimo" : std::string(home ? home : "/tmp") + "/.cache/kalimo";
    std::string parent = dir.substr(0, dir.find_last_of('/'));
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    stderrLog = ::open((dir + "/terminal.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (stderrLog < 0) stderrLog = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

// Async-signal-safe.
void redirectStderr(bool toLog) {
    if (savedStderr < 0 || stderrLog < 0) return;
    ::dup2(toLog ? stderrLog : savedStderr, STDERR_FILENO);
}

// Async-signal-safe.
void giveBack() {
    if (!modesApplied) return;
    modesApplied = 0;
    writeRaw(restoreSequence, sizeof restoreSequence - 1);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    redirectStderr(false);
}

// Async-signal-safe.
void takeAgain() {
    if (!terminalOwned || modesApplied) return;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes);
    writeRaw(setupSequence, sizeof setupSequence - 1);
    redirectStderr(true);
    modesApplied = 1;
}

void onFatalSignal(int sig) {
    int savedErrno = errno;
    giveBack();
    // Re-raise with the action the process had before us (normally the default,
    // which ends it); the signal is blocked here, so it arrives once we return.
    if (sig > 0 && sig < maxSignal && installed[sig]) ::sigaction(sig, &previousActions[sig], nullptr);
    else ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = savedErrno;
}

void onStop(int) {
    int savedErrno = errno;
    giveBack();
    ::raise(SIGSTOP);   // stops here; SIGCONT's handler takes the terminal again
    errno = savedErrno;
}

void onContinue(int) {
    int savedErrno = errno;
    if (terminalOwned) {
        if (modesApplied) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes);   // a shell may have changed them
        takeAgain();
        resizePending = 1;
        notifyWake();
    }
    errno = savedErrno;
}

void onResize(int) {
    int savedErrno = errno;
    resizePending = 1;
    notifyWake();
    errno = savedErrno;
}

void installSignals() {
    for (int sig : handledSignals) {
        struct sigaction old{};
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        bool fatal = std::find(std::begin(fatalSignals), std::end(fatalSignals), sig) != std::end(fatalSignals);
        // A signal the process was told to ignore (nohup, a stop-proof parent) stays ignored.
        if ((fatal || sig == SIGTSTP) && old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO)) continue;
        struct sigaction action{};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (sig == SIGWINCH) action.sa_handler = onResize;
        else if (sig == SIGTSTP) action.sa_handler = onStop;
        else if (sig == SIGCONT) action.sa_handler = onContinue;
        else action.sa_handler = onFatalSignal;
        if (::sigaction(sig, &action, nullptr) != 0) continue;
        previousActions[sig] = old;
        installed[sig] = true;
    }
}

void removeSignals() {
    for (int sig : handledSignals)
        if (installed[sig]) {
            ::sigaction(sig, &previousActions[sig], nullptr);
            installed[sig] = false;
        }
}

void restoreAtExit() {
    giveBack();
    terminalOwned = 0;
}

// A title as the terminal may show it: UTF-8 without any control code.
std::string titleText(const std::string& cp1252) {
    std::string out;
    for (char c : cp1252) {
        char32_t cp = formats::cp1252ToUnicode(static_cast<std::uint8_t>(c));
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) continue;
        formats::appendUtf8(out, cp);
    }
    return out;
}

constexpr auto escapeDelay = std::chrono::milliseconds(25);
using Clock = std::chrono::steady_clock;

class TerminalBackend : public Backend {
public:
    ~TerminalBackend() override { shutdown(); }

    const char* name() const override { return "terminal"; }

    bool start() override {
        if (started_ || terminalOwned) return false;   // one terminal console per process
        if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
        if (::tcgetattr(STDIN_FILENO, &savedModes) != 0) return false;
        rawModes = savedModes;
        parser_.setEraseCharacter(savedModes.c_cc[VERASE]);
        // No echo, no line editing, no signals or flow control from keys (Ctrl+C,
        // Ctrl+Z, Ctrl+S, Ctrl+Q arrive as bytes); output post-processing stays.
        rawModes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        rawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        rawModes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        rawModes.c_cflag |= CS8;
        rawModes.c_cc[VMIN] = 0;   // a read never blocks: waiting is poll()'s job
        rawModes.c_cc[VTIME] = 0;

        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
        wakeReadFd = fds[0];
        wakeWriteFd.store(fds[1]);

        static bool atExitRegistered = false;
        if (!atExitRegistered) atExitRegistered = std::atexit(restoreAtExit) == 0;

        terminalOwned = 1;
        installSignals();
        if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes) != 0) {
            terminalOwned = 0;
            removeSignals();
            closeWakePipe();
            return false;
        }
        writeRaw(setupSequence, sizeof setupSequence - 1);
        openStderrLog();
        redirectStderr(true);
        modesApplied = 1;
        started_ = true;
        measure();
        writer_.invalidate();
        return true;
    }

    void shutdown() override {
        if (started_) {
            terminalOwned = 0;
            giveBack();
            removeSignals();
            started_ = false;
        }
        closeWakePipe();
    }

    void pollEvents() override {
        if (!started_) return;
        if (resizePending) {
            resizePending = 0;
            measure();
            writer_.invalidate();
            hostExposed();
        }
        readInput();
        if (parser_.pending() && Clock::now() - lastByte_ >= escapeDelay) {
            std::vector<KeyStroke> keys;
            parser_.flush(keys);
            post(keys);
        }
    }

    void waitEvents(int timeoutMs) override {
        if (!started_) return;
        syncCursor();
        int timeout = timeoutMs;
        if (parser_.pending()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastByte_ + escapeDelay - Clock::now());
            int ms = static_cast<int>(std::max<long long>(0, left.count()) + 1);
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        struct pollfd fds[2];
        int count = 0;
        fds[count++] = {wakeReadFd, POLLIN, 0};
        // Keys wait in the tty until a window can take them.
        bool readKeys = inputAlive_ && hostWindow() != 0;
        if (readKeys) fds[count++] = {STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(fds, static_cast<nfds_t>(count), timeout);
        if (ready > 0) {
            char drain[64];
            while (::read(wakeReadFd, drain, sizeof drain) > 0) {
            }
            if (readKeys && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
                readInput();   // what was typed before the hang-up still counts
                terminalGone();
            }
        }
        pollEvents();
    }

    void wake() override { notifyWake(); }

    bool keyUpSupported() const override { return false; }

    SystemMetrics systemMetrics() const override {
        SystemMetrics m;
        m.frameWidth = m.frameHeight = m.captionHeight = 0;
        m.screenWidth = columns_;
        m.screenHeight = rows_;
        m.workArea = {0, 0, columns_, rows_};
        return m;
    }

    bool createWindow(const std::string& title, int width, int height) override {
        width_ = std::max(1, width);
        height_ = std::max(1, height);
        surface_.resize(width_, height_);
        caret_ = {};
        writer_.invalidate();
        setTitle(title);
        return true;
    }
    void showWindow(bool) override {}
    void destroyWindow() override {
        caret_ = {};
        syncCursor();
    }
    void setTitle(const std::string& title) override {
        if (started_) writeString("\x1b]0;" + titleText(title) + "\a");
    }
    Rect clientRect() const override { return {0, 0, width_, height_}; }
    Rect windowRect() const override { return {0, 0, width_, height_}; }
    bool isActive() const override { return true; }

    // A terminal has one font and one cell size: every font is one cell, so the
    // window's size and its update region count cells.
    FontHandle createFont(const FontRequest&) override { return nextFont_++; }
    void deleteFont(FontHandle) override {}
    FontMetrics fontMetrics(FontHandle) const override {
        FontMetrics m;
        m.averageWidth = 1;
        m.height = 1;
        m.externalLeading = 0;
        m.ascent = 0;
        m.overhang = 0;
        return m;
    }

    void setGrid(int, int, FontHandle) override {}   // the grid is shown from the terminal's top left
    void showCells(int row, int column, const std::uint8_t* text, int count, Rgb fg, Rgb bg) override {
        surface_.write(row, column, text, count, fg, bg);
    }
    void scrollUp(const Rect& cells, Rgb fill) override { surface_.scrollUp(cells, fill); }

    void present() override {
        if (!started_ || !modesApplied) return;
        writeString(writer_.frame(surface_, columns_, rows_, caret_));
    }

    void caretAt(int column, int row) override {
        caret_ = {true, column, row};
        syncCursor();
    }
    void caretOff() override {
        caret_.visible = false;
        syncCursor();
    }

    bool setClipboard(const std::string& text) override {
        clipboard_ = text;
        // The host terminal may take it too (OSC 52); it answers nothing.
        if (started_) writeString("\x1b]52;c;" + formats::base64(formats::cp1252ToUtf8(text)) + "\a");
        return true;
    }
    bool getClipboard(std::string& text) override {
        text = clipboard_;
        return true;
    }
    void beep(unsigned) override {
        if (started_) writeRaw("\a", 1);
    }

    std::string screenText() const override { return surface_.text(); }

private:
    void measure() {
        struct winsize ws{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            columns_ = ws.ws_col;
            rows_ = ws.ws_row;
        } else {
            columns_ = 80;
            rows_ = 24;
        }
    }

    void syncCursor() {
        if (!started_ || !modesApplied) return;
        std::string bytes = writer_.cursor(caret_, columns_, rows_);
        if (!bytes.empty()) writeString(bytes);
    }

    void readInput() {
        if (!inputAlive_ || !hostWindow()) return;
        char buffer[512];
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                lastByte_ = Clock::now();
                std::vector<KeyStroke> keys;
                parser_.feed(buffer, static_cast<std::size_t>(n), keys);
                post(keys);
                if (static_cast<std::size_t>(n) < sizeof buffer) return;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) terminalGone();
            return;
        }
    }

    // The tty hung up (its signal ignored): no key can come any more, so the console
    // is closed as by its close button rather than waiting for ever.
    void terminalGone() {
        if (!inputAlive_) return;
        inputAlive_ = false;
        if (WindowHandle w = hostWindow()) postMessage(w, WM_CLOSE, 0, 0);
    }

    void post(const std::vector<KeyStroke>& keys) {
        WindowHandle w = hostWindow();
        if (!w) return;
        for (const KeyStroke& k : keys) {
            if (k.release) {
                // Key state bits of a release: it was down, it is going up.
                send(w, isSystemKeyStroke(k) ? WM_SYSKEYUP : WM_KEYUP, k.virtualKey, k.modifiers, 0xC0000001);
                continue;
            }
            if (k.virtualKey) send(w, isSystemKeyStroke(k) ? WM_SYSKEYDOWN : WM_KEYDOWN, k.virtualKey, k.modifiers);
            if (k.character >= 0) send(w, WM_CHAR, k.character, k.modifiers);
        }
    }

    static void send(WindowHandle w, std::uint32_t message, int wParam, std::uint8_t mods, LParam lParam = 1) {
        Message m;
        m.window = w;
        m.message = message;
        m.wParam = static_cast<WParam>(wParam);
        m.lParam = lParam;   // repeat count, and for a release its state bits
        m.keyState = mods;
        postInputMessage(m);
    }

    void closeWakePipe() {
        int w = wakeWriteFd.exchange(-1);
        if (w >= 0) ::close(w);
        if (wakeReadFd >= 0) ::close(wakeReadFd);
        wakeReadFd = -1;
    }

    bool started_ = false;
    bool inputAlive_ = true;
    int columns_ = 80, rows_ = 24;
    int width_ = 0, height_ = 0;
    CellSurface surface_;
    TerminalScreenWriter writer_;
    TerminalCaret caret_;
    TerminalKeyParser parser_;
    Clock::time_point lastByte_{};
    FontHandle nextFont_ = 1;
    std::string clipboard_;
};

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend() { return std::make_unique<TerminalBackend>(); }

}  // namespace platform
