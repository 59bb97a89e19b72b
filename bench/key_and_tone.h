// What the sound benchmarks share: a console on the sound card, a test tone written as a WAV file, and a key pressed
// from another thread after a delay, as the user's keyboard would.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "formats/riff.h"
#include "console/screen.h"
#include "platform/backend.h"
#include "platform/platform.h"

namespace bench {

// A console that keeps real time without a screen, and the sound card through SDL
// (its disk driver into /dev/null unless SDL_AUDIODRIVER says otherwise).
inline void startSoundConsole() {
    ::setenv("KALIMO_AUDIO", "sdl", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 0);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    platform::installBackend(platform::makeInvisibleBackend());
    console::startUp();
    console::openConsole();
}

inline std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A 440 Hz tone at 11025 Hz, 8 bits; the caller removes the file.
inline std::string writeTone(double seconds) {
    std::uint32_t n = static_cast<std::uint32_t>(seconds * 11025);
    std::vector<std::uint8_t> wav(formats::wavHeaderSize + n);
    formats::buildWavHeader(wav.data(), n, 11025, 8, 1);
    for (std::uint32_t i = 0; i < n; ++i)
        wav[formats::wavHeaderSize + i] = static_cast<std::uint8_t>(128 + 90 * std::sin(2 * M_PI * 440 * i / 11025.0));
    std::string path = "/tmp/kalimo-bench-" + std::to_string(::getpid()) + ".wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<long>(wav.size()));
    return path;
}

// Posts the key 'a' to the console window `delayMs` from now; `keyAt` gets the time.
inline std::thread pressKeyAfter(int delayMs, std::int64_t& keyAt) {
    return std::thread([delayMs, &keyAt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        platform::Message m;
        m.window = console::consoleWindow;
        m.message = platform::WM_CHAR;
        m.wParam = 'a';
        keyAt = steadyNs();
        platform::postInputMessage(m);
    });
}

}  // namespace bench
