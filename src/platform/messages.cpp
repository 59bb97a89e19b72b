// The process's message queue, the key state and the choice of backend.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/window_record.h"
#include "platform/translation.h"

namespace platform {

namespace {
// Keyboard messages wait apart from the others: while the console cannot take the
// oldest of them (its key queue is full), they stay here in their order and the
// rest of the queue goes on. Each message carries its posting order, so that both
// lines are taken oldest first.
struct Queued {
    Message message;
    std::uint64_t order = 0;
};
std::mutex queueMutex;
std::deque<Queued> queue;
std::deque<Queued> keyboard;
std::uint64_t nextOrder = 0;
std::function<bool(const Message&)> keyboardGate;
bool quitPosted = false;
int quitCode = 0;
std::uint8_t keyState = 0;
// Never destroyed: the standard streams may still draw through it while the process ends.
Backend* current = nullptr;
std::string programPath;
std::string label = "kalimo";

bool matches(const Message& m, WindowHandle filter) { return filter == 0 || m.window == filter; }

bool isKeyboardMessage(std::uint32_t message) { return message >= WM_KEYDOWN && message <= WM_SYSCHAR; }

// Called with queueMutex held.
void push(const Message& m) {
    (isKeyboardMessage(m.message) ? keyboard : queue).push_back(Queued{m, nextOrder++});
}

// Whether the oldest keyboard message may be taken now (queueMutex held).
bool keyboardReady(WindowHandle filter) {
    if (keyboard.empty() || !matches(keyboard.front().message, filter)) return false;
    return !keyboardGate || keyboardGate(keyboard.front().message);
}

std::unique_ptr<Backend> make(const std::string& name) {
    if (name == "window") return makeWindowBackend();
    if (name == "terminal") return makeTerminalBackend();
    if (name == "headless") return makeHeadlessBackend();
    if (name == "invisible") return makeInvisibleBackend();
    return nullptr;
}
}  // namespace

const std::string& detail::programPathRef() { return programPath; }

void setProgramLabel(const char* name) { label = name ? name : ""; }
const char* programLabel() { return label.c_str(); }

Backend& backend() {
    if (!current) {
        current = makeHeadlessBackend().release();
        current->start();
    }
    return *current;
}

void installBackend(std::unique_ptr<Backend> b) {
    if (current) {
        current->shutdown();
        delete current;
    }
    current = b.release();
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.clear();
    keyboard.clear();
    quitPosted = false;
    keyState = 0;
}

bool startUp(int argc, char** argv, ConsoleUse use) {
    if (argc > 0 && argv && argv[0]) programPath = argv[0];
    if (use == ConsoleUse::Invisible) {
        installBackend(makeInvisibleBackend());
        return true;
    }
    const char* forced = std::getenv("KALIMO_CONSOLE");
    bool isForced = forced && *forced;
    std::vector<std::string> order;
    if (isForced) {
        std::string f = forced;
        if (f != "window" && f != "terminal" && f != "headless" && f != "invisible") {
            std::fprintf(stderr, tr("KALIMO_CONSOLE=%s: expected window, terminal, headless or invisible\n"), forced);
            return false;
        }
        order.push_back(f);
        if (f == "window") order.push_back("terminal");
    } else {
        if (detail::displayAvailable()) order.push_back("window");
        order.push_back("terminal");
    }
    // A program that only sounds needs no screen: it still sounds from a script or a pipe.
    bool quietFallback = use == ConsoleUse::IfAvailable && order.back() != "headless" && order.back() != "invisible";
    if (quietFallback) order.push_back("invisible");
    for (const std::string& name : order) {
        auto b = make(name);
        if (b && b->start()) {
            installBackend(std::move(b));
            return true;
        }
        if (b) b->shutdown();
        if (!quietFallback || isForced)
            std::fprintf(stderr, tr("%s: the %s console is not available here\n"), programLabel(), name.c_str());
    }
    // Only what is not so already is advised: a scripted run has said its own reason.
    if (isForced && std::string(forced) == "headless")
        std::fprintf(stderr, tr("%s: no console can be opened\n"), programLabel());
    else
        std::fprintf(stderr, tr("%s: no console can be opened: run it in a terminal or a graphical session, "
                                "or set KALIMO_CONSOLE=headless for scripted runs\n"),
                     programLabel());
    return false;
}

const char* backendName() { return current ? current->name() : "none"; }

void postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        push(m);
    }
    if (current) current->wake();
}

void postInputMessage(const Message& message) {
    Message m = message;
    m.input = true;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        push(m);
    }
    if (current) current->wake();
}

void postQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        quitPosted = true;
        quitCode = exitCode;
    }
    if (current) current->wake();
}

void setKeyboardGate(std::function<bool(const Message&)> canTake) {
    std::lock_guard<std::mutex> lock(queueMutex);
    keyboardGate = std::move(canTake);
}

bool detail::queueHasMessages() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return !queue.empty() || quitPosted || keyboardReady(0);
}

void detail::dropMessagesFor(WindowHandle window) {
    std::lock_guard<std::mutex> lock(queueMutex);
    auto forWindow = [&](const Queued& q) { return q.message.window == window; };
    std::erase_if(queue, forWindow);
    std::erase_if(keyboard, forWindow);
}

bool peekMessage(Message& out, WindowHandle filter, bool remove) {
    backend().pollEvents();
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        auto it = std::find_if(queue.begin(), queue.end(), [&](const Queued& q) { return matches(q.message, filter); });
        bool key = keyboardReady(filter) && (it == queue.end() || keyboard.front().order < it->order);
        if (key || it != queue.end()) {
            out = key ? keyboard.front().message : it->message;
            if (remove) {
                if (out.input) keyState = out.keyState;
                if (key) keyboard.pop_front();
                else queue.erase(it);
            }
            return true;
        }
        if (quitPosted) {
            out = Message{};
            out.message = WM_QUIT;
            out.wParam = static_cast<WParam>(quitCode);
            if (remove) quitPosted = false;
            return true;
        }
    }
    return detail::pendingPaint(out, filter);
}

void waitMessage() {
    for (;;) {
        backend().pollEvents();
        Message m;
        if (detail::queueHasMessages() || detail::pendingPaint(m, 0)) return;
        backend().waitEvents(-1);
    }
}

void waitMessageTimeout(unsigned milliseconds) {
    backend().pollEvents();
    Message m;
    if (detail::queueHasMessages() || detail::pendingPaint(m, 0)) return;
    backend().waitEvents(static_cast<int>(milliseconds));
    backend().pollEvents();
}

void translateMessage(const Message&) {}

LResult dispatchMessage(const Message& message) {
    if (message.message == WM_QUIT) return 0;
    WindowProc proc = detail::procedureOf(message.window);
    if (!proc) proc = detail::messageWindowProcedure(message.window);
    if (!proc) return 0;
    return proc(message.window, message.message, message.wParam, message.lParam);
}

short getKeyState(int vk) {
    std::uint8_t bit = vk == VK_SHIFT ? MOD_SHIFT_DOWN : vk == VK_CONTROL ? MOD_CONTROL_DOWN : vk == VK_MENU ? MOD_MENU_DOWN : 0;
    return (keyState & bit) ? static_cast<short>(-128) : 0;
}

void setKeyStateForTest(std::uint8_t state) { keyState = state; }

}  // namespace platform
