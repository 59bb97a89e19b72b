// Clock, exit, clipboard, beep and the looping tone: services that do not belong to
// the window but go through the backend so the headless world can see them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sound_log.h"
#include "platform/sound_loop.h"
#include "platform/wave_out.h"

namespace platform {

namespace {
const auto startTime = std::chrono::steady_clock::now();
std::vector<std::function<void()>> exitHandlers;
bool exitThrows = false;
bool exiting = false;

// The platform's own beep where the console cannot sound one: a short tone built
// here, so it needs no voice data. It is waited for, since the program may end
// right after it.
void playBeepTone() {
    constexpr std::uint32_t rate = 11025;
    constexpr int period = 14, cycles = 120;   // about 790 Hz for about 150 ms
    std::vector<std::uint8_t> samples;
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < period; ++i) samples.push_back(i < period / 2 ? 168 : 88);
    samples.push_back(128);
    WaveOutHandle device = 0;
    if (waveOutOpen(&device, pcmFormat(rate, 8, 1), 0) != MMSYSERR_NOERROR) return;
    WaveHeader header{};
    header.data = samples.data();
    header.bufferLength = static_cast<std::uint32_t>(samples.size());
    if (waveOutPrepareHeader(device, &header) == MMSYSERR_NOERROR && waveOutWrite(device, &header) == MMSYSERR_NOERROR)
        sleepMs(static_cast<unsigned>(samples.size() * 1000 / rate) + 50);
    waveOutReset(device);
    waveOutUnprepareHeader(device, &header);
    waveOutClose(device);
}

void writeScreenDump() {
    const char* path = std::getenv("KALIMO_SCREEN_DUMP");
    if (!path || !*path) return;
    std::string text = backend().screenText();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
}  // namespace

std::uint64_t Backend::tickCount() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime).count());
}

void Backend::sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalTime Backend::localTime() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.weekday = tm.tm_wday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.millisecond =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return lt;
}

bool setEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    return ::_putenv_s(name.c_str(), value.c_str()) == 0;
#else
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
}

std::uint64_t tickCount() { return backend().tickCount(); }
void sleepMs(unsigned ms) { backend().sleep(ms); }
LocalTime localTime() { return backend().localTime(); }

bool setClipboardText(const std::string& text) { return backend().setClipboard(text); }
bool getClipboardText(std::string& text) { return backend().getClipboard(text); }
void messageBeep(unsigned type) {
    logSound("beep", std::to_string(type));
    backend().beep(type);
    if (!backend().beepAudible()) playBeepTone();
}

void playSoundLoop(const std::vector<std::uint8_t>& image) { soundLoopService().play(image); }
void stopSoundLoop() { soundLoopService().stop(); }

void addExitHandler(std::function<void()> handler) { exitHandlers.push_back(std::move(handler)); }
void setExitThrows(bool throws) { exitThrows = throws; }
void clearExitHandlers() { exitHandlers.clear(); }

void exitProgram(int code) {
    if (!exiting) {
        exiting = true;
        // Last installed first: each handler may rely on what was set up before it.
        while (!exitHandlers.empty()) {
            auto handler = std::move(exitHandlers.back());
            exitHandlers.pop_back();
            handler();
        }
        stopSoundLoop();
        writeScreenDump();
        // While the terminal is the screen, stderr goes to a log: why nothing was heard
        // is said again on the terminal given back, where the user reads it.
        const bool terminal = std::string(backendName()) == "terminal";
        backend().shutdown();
        if (terminal && ::isatty(STDERR_FILENO)) sayNoSoundCard();
        exiting = false;
    }
    if (exitThrows) throw ProgramExit{code};
    // Only our own streams: flushing them all would wait on the lock of any stream a
    // library's thread is reading (a speech service's connection), for ever when
    // that service has stopped answering.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace platform
