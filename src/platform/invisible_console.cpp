// The invisible console: the program runs as with a screen (window record, message
// queue, real sleeps and waits, sound on the device) but nothing is shown and no key
// arrives besides what is posted. For the commands that only sound, run from scripts
// and pipes with neither a terminal nor a display, and for the device benchmarks.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/backend.h"

namespace platform {

namespace {
class InvisibleBackend : public Backend {
public:
    const char* name() const override { return "invisible"; }
    bool start() override { return true; }
    void shutdown() override {}
    void pollEvents() override {}
    void waitEvents(int timeoutMs) override {
        std::unique_lock<std::mutex> lock(mutex_);
        auto ready = [this] { return woken_; };
        if (timeoutMs < 0)
            wake_.wait(lock, ready);
        else
            wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        woken_ = false;
    }
    void wake() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
        }
        wake_.notify_all();
    }

    bool createWindow(const std::string&, int width, int height) override {
        width_ = width;
        height_ = height;
        return true;
    }
    void showWindow(bool) override {}
    void destroyWindow() override {}
    void setTitle(const std::string&) override {}
    Rect clientRect() const override { return {0, 0, width_, height_}; }
    Rect windowRect() const override { return {0, 0, width_, height_}; }
    bool isActive() const override { return true; }

    FontHandle createFont(const FontRequest&) override { return 1; }
    void deleteFont(FontHandle) override {}
    FontMetrics fontMetrics(FontHandle) const override { return {}; }
    void setGrid(int, int, FontHandle) override {}
    void showCells(int, int, const std::uint8_t*, int, Rgb, Rgb) override {}
    void scrollUp(const Rect&, Rgb) override {}
    void caretAt(int, int) override {}
    void caretOff() override {}
    void present() override {}
    bool setClipboard(const std::string&) override { return false; }
    bool getClipboard(std::string&) override { return false; }
    void beep(unsigned) override {}
    bool beepAudible() const override { return false; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    int width_ = 0, height_ = 0;
};
}  // namespace

std::unique_ptr<Backend> makeInvisibleBackend() { return std::make_unique<InvisibleBackend>(); }

}  // namespace platform
