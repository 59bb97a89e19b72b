// The SDL2 parts of the platform (the window console and the sound card) live in a
// module of their own, loaded the first time one of them is asked for, so that a run
// in a terminal or headless never loads the display, font and sound libraries: it
// starts as fast as a plain program. A program that links those parts in (the tests,
// the demos) uses them directly.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include "platform/audio/device.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/window_record.h"
#include "platform/translation.h"

extern "C" {
platform::Backend* kalimo_sdl_window_backend() __attribute__((weak));
platform::audio::WaveDevice* kalimo_sdl_audio_device() __attribute__((weak));
}

namespace platform {

namespace {
std::string modulePathOf() {
    if (const char* forced = std::getenv("KALIMO_SDL_MODULE"); forced && *forced) return forced;
    std::string exe = modulePath();
    std::string bin = exe.substr(0, exe.find_last_of('/'));
    std::string prefix = bin.substr(0, bin.find_last_of('/'));
    return prefix + "/lib/kalimo/libkalimo-sdl.so";
}

void* entryPoint(const char* name) {
    static void* module = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string path = modulePathOf();
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) std::fprintf(stderr, tr("%s: the window and sound module cannot be loaded: %s\n"), programLabel(), ::dlerror());
    }
    return module ? ::dlsym(module, name) : nullptr;
}
}  // namespace

bool detail::displayAvailable() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

std::unique_ptr<Backend> makeWindowBackend() {
    auto make = kalimo_sdl_window_backend ? &kalimo_sdl_window_backend
                                          : reinterpret_cast<Backend* (*)()>(entryPoint("kalimo_sdl_window_backend"));
    return std::unique_ptr<Backend>(make ? make() : nullptr);
}

namespace audio {
std::unique_ptr<WaveDevice> makeSoundCardDevice() {
    auto make = kalimo_sdl_audio_device ? &kalimo_sdl_audio_device
                                        : reinterpret_cast<WaveDevice* (*)()>(entryPoint("kalimo_sdl_audio_device"));
    return std::unique_ptr<WaveDevice>(make ? make() : nullptr);
}
}  // namespace audio

}  // namespace platform
