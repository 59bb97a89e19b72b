#include "platform/sdl/window_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/codepage.h"
#include "platform/sdl/font_lookup.h"
#include "platform/sdl/key_translation.h"
#include "platform/pixel_backend.h"

namespace platform {

namespace {

using sdl::FontFile;

constexpr int systemFontHeight = 16;
// Font sizes beyond these come from a broken setting, not from a screen.
constexpr int maxFontHeight = 512;
constexpr int maxFontWidth = 512;

// A glyph's coverage, rendered once per font and drawn in any colours.
struct Glyph {
    bool ready = false;
    int left = 0;   // offset of the bitmap from the cell's left edge
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
};

struct LoadedFont {
    TTF_Font* font = nullptr;
    FontMetrics metrics;
    std::array<Glyph, 256> glyphs;
};

struct Caret {
    bool exists = false, visible = false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_Rect rect() const { return {x, y, width, height}; }
};

bool emptyRect(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (emptyRect(a)) return b;
    if (emptyRect(b)) return a;
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

SDL_Rect toSdl(const Rect& r) { return {r.left, r.top, r.width(), r.height()}; }

// The clipboard of the desktop keeps lines with LF; the console's texts use CR LF.
std::string toHostLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string toConsoleLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

class WindowBackend : public PixelBackend {
public:
    ~WindowBackend() override { shutdown(); }

    const char* name() const override { return "window"; }

    bool start() override {
        if (started_) return true;
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        bool chosen = driver && *driver;
        bool x11 = display && *display, wl = wayland && *wayland;
        if (!chosen && !x11 && !wl) return false;
        // Only the kind of session named in the environment is tried: an X display
        // that does not answer must not send SDL on to other drivers.
        if (!chosen && x11 != wl) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");

        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");   // the close button is a message
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        videoUp_ = true;
        // Without a chosen driver SDL may go on to take over the whole screen (KMS):
        // only a desktop session counts as a display here.
        std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (SDL_GetNumVideoDisplays() < 1 || (!chosen && current != "x11" && current != "wayland")) {
            shutdown();
            return false;
        }
        // On X the window surface is drawn by the X server itself; the GPU path would
        // re-create the window (losing its place) and needs a working GL for nothing.
        if (current == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (TTF_Init() != 0) {
            shutdown();
            return false;
        }
        ttfUp_ = true;
        wakeEvent_ = SDL_RegisterEvents(1);
        if (wakeEvent_ == static_cast<Uint32>(-1)) {
            shutdown();
            return false;
        }
        SDL_StartTextInput();
        std::lock_guard<std::mutex> lock(wakeMutex_);
        started_ = true;
        wakePending_ = false;
        return true;
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            started_ = false;
        }
        for (auto& [handle, surface] : bitmaps_) SDL_FreeSurface(surface);
        bitmaps_.clear();
        for (auto& [handle, font] : fonts_)
            if (font->font) TTF_CloseFont(font->font);
        fonts_.clear();
        if (systemFont_ && systemFont_->font) TTF_CloseFont(systemFont_->font);
        systemFont_.reset();
        systemFontTried_ = false;
        destroyWindow();
        if (ttfUp_) TTF_Quit();
        ttfUp_ = false;
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        videoUp_ = false;
    }

    // ---- events ----
    void pollEvents() override {
        if (!started_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    void waitEvents(int timeoutMs) override {
        if (!started_) {
            if (timeoutMs > 0) SDL_Delay(static_cast<Uint32>(timeoutMs));
            return;
        }
        SDL_Event e;
        int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
        if (got) handle(e);
        pollEvents();
    }

    void wake() override {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        if (!started_ || wakePending_) return;
        SDL_Event e{};
        e.type = wakeEvent_;
        if (SDL_PushEvent(&e) == 1) wakePending_ = true;
    }

    SystemMetrics systemMetrics() const override {
        SystemMetrics sm;
        if (!started_) return sm;
        int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            sm.screenWidth = bounds.w;
            sm.screenHeight = bounds.h;
            sm.workArea = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        }
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0)
            sm.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
        int top = 0, left = 0, bottom = 0, right = 0;
        if (window_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
            (top > 0 || left > 0 || bottom > 0)) {
            sm.frameWidth = std::max(left, right);
            sm.frameHeight = bottom;
            sm.captionHeight = std::max(0, top - bottom);
        }
        return sm;
    }

    // ---- the window ----
    bool createWindow(const std::string& title, int width, int height) override {
        if (!started_) return false;
        destroyWindow();
        width = std::max(1, width);
        height = std::max(1, height);
        window_ = SDL_CreateWindow(formats::cp1252ToUtf8(title).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                   height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) return false;
        back_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!back_) {
            destroyWindow();
            return false;
        }
        SDL_FillRect(back_, nullptr, SDL_MapRGB(back_->format, 0, 0, 0));
        SDL_GetWindowSurface(window_);   // settles the window before it is placed
        // The grid is the largest useful client area; smaller is allowed.
        SDL_SetWindowMaximumSize(window_, width, height);
        windowId_ = SDL_GetWindowID(window_);
        shownSurface_ = nullptr;
        dirty_ = {0, 0, width, height};
        return true;
    }

    void showWindow(bool maximized) override {
        if (!window_) return;
        if (maximized) placeTopLeft();
        SDL_ShowWindow(window_);
        if (maximized) placeTopLeft();   // the frame is known once the window is mapped
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        markAllDirty();
        present();
    }

    void destroyWindow() override {
        caret_ = Caret{};
        shownCaret_ = {};
        if (back_) SDL_FreeSurface(back_);
        back_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        windowId_ = 0;
        shownSurface_ = nullptr;
        dirty_ = {};
    }

    void setTitle(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, formats::cp1252ToUtf8(title).c_str());
    }

    Rect clientRect() const override { return back_ ? Rect{0, 0, back_->w, back_->h} : Rect{}; }

    Rect windowRect() const override {
        if (!window_) return {};
        int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
        return {x - left, y - top, x + w + right, y + h + bottom};
    }

    bool isActive() const override { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS); }

    // ---- fonts ----
    FontHandle createFont(const FontRequest& request) override {
        if (!started_) return 0;
        std::string face = formats::cp1252ToUtf8(
            reinterpret_cast<const std::uint8_t*>(request.face), strnlen(request.face, sizeof request.face));
        int height = request.height < 0 ? -request.height : request.height;
        height = height == 0 ? systemFontHeight : std::min(height, maxFontHeight);
        int width = std::clamp(request.width, 0, maxFontWidth);
        auto font = openFont(face, height, width, request.weight >= 600);
        if (!font) return 0;
        FontHandle handle = nextFont_++;
        fonts_[handle] = std::move(font);
        return handle;
    }

    void deleteFont(FontHandle font) override {
        auto it = fonts_.find(font);
        if (it == fonts_.end()) return;
        if (it->second->font) TTF_CloseFont(it->second->font);
        fonts_.erase(it);
    }

    FontMetrics fontMetrics(FontHandle font) const override {
        const LoadedFont* f = fontFor(font);
        return f ? f->metrics : FontMetrics{};
    }

    // ---- drawing ----
    void textOut(FontHandle font, int x, int y, const std::uint8_t* text, int count, Rgb fg, Rgb bg) override {
        if (!back_ || count <= 0 || !text) return;
        LoadedFont* f = fontFor(font);
        const int cellWidth = f ? f->metrics.averageWidth : FontMetrics{}.averageWidth;
        const int cellHeight = f ? f->metrics.height + f->metrics.externalLeading : FontMetrics{}.height;
        SDL_Rect run{x, y, cellWidth * count, cellHeight};
        SDL_FillRect(back_, &run, SDL_MapRGB(back_->format, bg.r, bg.g, bg.b));
        markDirty(run);
        if (!f) return;
        for (int i = 0; i < count; ++i) {
            int cellX = x + i * cellWidth;
            if (cellX >= back_->w) break;
            if (cellX + cellWidth <= 0) continue;
            const Glyph& g = glyph(*f, text[i]);
            if (g.width > 0) blendGlyph(g, cellX, y, cellWidth, cellHeight, fg, bg);
        }
    }

    void fillRect(const Rect& area, Rgb colour) override {
        if (!back_ || area.empty()) return;
        SDL_Rect r = toSdl(area);
        SDL_FillRect(back_, &r, SDL_MapRGB(back_->format, colour.r, colour.g, colour.b));
        markDirty(r);
    }

    // Moves pixels inside the backbuffer; source and destination may overlap.
    void copyRect(const Rect& source, int destX, int destY) override {
        if (!back_ || source.empty()) return;
        int sx = source.left, sy = source.top, w = source.width(), h = source.height();
        int dx = destX, dy = destY;
        // Clip the source to the surface, moving the destination along.
        if (sx < 0) w += sx, dx -= sx, sx = 0;
        if (sy < 0) h += sy, dy -= sy, sy = 0;
        // Clip the destination, moving the source along.
        if (dx < 0) w += dx, sx -= dx, dx = 0;
        if (dy < 0) h += dy, sy -= dy, dy = 0;
        w = std::min({w, back_->w - sx, back_->w - dx});
        h = std::min({h, back_->h - sy, back_->h - dy});
        if (w <= 0 || h <= 0) return;
        auto* pixels = static_cast<std::uint8_t*>(back_->pixels);
        const int pitch = back_->pitch;
        const std::size_t bytes = static_cast<std::size_t>(w) * 4;
        auto row = [&](int i) {
            std::memmove(pixels + (dy + i) * pitch + dx * 4, pixels + (sy + i) * pitch + sx * 4, bytes);
        };
        if (dy <= sy)
            for (int i = 0; i < h; ++i) row(i);
        else
            for (int i = h - 1; i >= 0; --i) row(i);
        markDirty({dx, dy, w, h});
    }

    BitmapHandle snapshot(int width, int height) override {
        if (!back_ || width <= 0 || height <= 0) return 0;
        SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!copy) return 0;
        SDL_FillRect(copy, nullptr, SDL_MapRGB(copy->format, 0, 0, 0));
        SDL_Rect area{0, 0, std::min(width, back_->w), std::min(height, back_->h)};
        SDL_BlitSurface(back_, &area, copy, nullptr);
        BitmapHandle handle = nextBitmap_++;
        bitmaps_[handle] = copy;
        return handle;
    }

    void stretch(BitmapHandle bitmap, const Rect& source, const Rect& dest) override {
        auto it = bitmaps_.find(bitmap);
        if (!back_ || it == bitmaps_.end() || source.empty() || dest.empty()) return;
        SDL_Rect s = toSdl(source), d = toSdl(dest);
        SDL_BlitScaled(it->second, &s, back_, &d);
        markDirty(toSdl(dest));
    }

    void freeBitmap(BitmapHandle bitmap) override {
        auto it = bitmaps_.find(bitmap);
        if (it == bitmaps_.end()) return;
        SDL_FreeSurface(it->second);
        bitmaps_.erase(it);
    }

    void present() override {
        if (!window_ || !back_) return;
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown) return;
        if (shown != shownSurface_ || shown->w != shownWidth_ || shown->h != shownHeight_) {
            shownSurface_ = shown;
            shownWidth_ = shown->w;
            shownHeight_ = shown->h;
            SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
            dirty_ = {0, 0, shown->w, shown->h};
        }
        SDL_Rect caret = caret_.visible ? caret_.rect() : SDL_Rect{};
        SDL_Rect area = unite(unite(dirty_, shownCaret_), caret);
        SDL_Rect bounds{0, 0, std::min(shown->w, back_->w), std::min(shown->h, back_->h)};
        SDL_Rect clipped;
        dirty_ = {};
        shownCaret_ = caret;
        if (!SDL_IntersectRect(&area, &bounds, &clipped)) return;
        SDL_Rect target = clipped;
        SDL_BlitSurface(back_, &clipped, shown, &target);
        if (!emptyRect(caret)) invert(shown, caret);
        SDL_UpdateWindowSurfaceRects(window_, &clipped, 1);
    }

    // ---- caret ----
    void caretCreate(int width, int height) override {
        caret_ = {true, false, caret_.x, caret_.y, std::max(1, width), std::max(1, height)};
        present();
    }
    void caretMove(int x, int y) override {
        caret_.x = x;
        caret_.y = y;
        if (caret_.visible) present();
    }
    void caretShow() override {
        if (!caret_.exists) return;
        caret_.visible = true;
        present();
    }
    void caretDestroy() override {
        caret_ = Caret{false, false, caret_.x, caret_.y, 0, 0};
        present();
    }

    // ---- services ----
    bool setClipboard(const std::string& text) override {
        if (!started_) return false;
        return SDL_SetClipboardText(formats::cp1252ToUtf8(toHostLines(text)).c_str()) == 0;
    }

    bool getClipboard(std::string& text) override {
        if (!started_) return false;
        text.clear();
        if (!SDL_HasClipboardText()) return true;
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return false;
        text = toConsoleLines(formats::utf8ToCp1252(utf8));
        SDL_free(utf8);
        return true;
    }

    bool messageBox(const std::string& title, const std::string& text) override {
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, formats::cp1252ToUtf8(title).c_str(),
                                        formats::cp1252ToUtf8(text).c_str(), window_) == 0;
    }

    void beep(unsigned) override {
        // The window asks for attention; the platform sounds the tone.
        if (window_) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
    }
    bool beepAudible() const override { return false; }

    // ---- read back ----
    bool pixel(int x, int y, Rgb& out) const {
        if (!window_) return false;
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown || x < 0 || y < 0 || x >= shown->w || y >= shown->h) return false;
        const auto* row = static_cast<const std::uint8_t*>(shown->pixels) + y * shown->pitch;
        Uint32 value = 0;
        std::memcpy(&value, row + x * shown->format->BytesPerPixel,
                    std::min<std::size_t>(sizeof value, shown->format->BytesPerPixel));
        SDL_GetRGB(value, shown->format, &out.r, &out.g, &out.b);
        return true;
    }

    bool save(const std::string& path) const {
        if (!window_) return false;
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        return shown && SDL_SaveBMP(shown, path.c_str()) == 0;
    }

    std::string driver() const {
        const char* d = started_ ? SDL_GetCurrentVideoDriver() : nullptr;
        return d ? d : "";
    }

private:
    // ---- events ----
    void post(std::uint32_t message, WParam wParam, LParam lParam, std::uint8_t keyState) {
        WindowHandle window = hostWindow();
        if (!window) return;
        Message m;
        m.window = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.keyState = keyState;
        postInputMessage(m);
    }

    LParam mouseParam(int x, int y) const {
        Rect client = clientRect();
        x = std::clamp(x, 0, std::max(0, client.right - 1));
        y = std::clamp(y, 0, std::max(0, client.bottom - 1));
        return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            std::uint16_t mod = e.key.keysym.mod;
            if (down) textMod_ = mod;
            sdl::KeyTranslation t = sdl::translateKey(e.key.keysym.sym, e.key.keysym.scancode, mod, down);
            LParam lParam = down ? (e.key.repeat ? 0x40000001 : 1) : static_cast<LParam>(0xC0000001);
            if (t.message) post(t.message, static_cast<WParam>(t.virtualKey), lParam, t.keyState);
            if (t.character >= 0) post(WM_CHAR, static_cast<WParam>(t.character), lParam, t.keyState);
            break;
        }
        case SDL_TEXTINPUT: {
            // The text belongs to the key-down just before it: judge it by that key's modifiers.
            std::string chars = sdl::translateText(e.text.text, textMod_);
            std::uint8_t state = sdl::keyStateOf(textMod_);
            for (char c : chars) post(WM_CHAR, static_cast<std::uint8_t>(c), 1, state);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.windowID == windowId_)
                post(WM_MOUSEMOVE, 0, mouseParam(e.motion.x, e.motion.y), sdl::keyStateOf(SDL_GetModState()));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == windowId_ && e.button.button == SDL_BUTTON_RIGHT)
                post(e.type == SDL_MOUSEBUTTONDOWN ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0,
                     mouseParam(e.button.x, e.button.y), sdl::keyStateOf(SDL_GetModState()));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == windowId_) windowEvent(e.window);
            break;
        case SDL_QUIT:
            if (WindowHandle w = hostWindow()) postMessage(w, WM_CLOSE, 0, 0);
            break;
        default:
            if (e.type == wakeEvent_) {
                std::lock_guard<std::mutex> lock(wakeMutex_);
                wakePending_ = false;
            }
            break;
        }
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: hostFocusChanged(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: hostFocusChanged(false); break;
        case SDL_WINDOWEVENT_EXPOSED:
            markAllDirty();
            present();
            hostExposed();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resizeBackbuffer(w.data1, w.data2);
            hostExposed();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (WindowHandle h = hostWindow()) postMessage(h, WM_CLOSE, 0, 0);
            break;
        default: break;
        }
    }

    // ---- the window ----
    void placeTopLeft() {
        int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = 0;
        SDL_SetWindowPosition(window_, usable.x + left, usable.y + top);
    }

    void resizeBackbuffer(int width, int height) {
        if (!back_ || width <= 0 || height <= 0 || (width == back_->w && height == back_->h)) return;
        SDL_Surface* bigger = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!bigger) return;
        SDL_FillRect(bigger, nullptr, SDL_MapRGB(bigger->format, 0, 0, 0));
        SDL_BlitSurface(back_, nullptr, bigger, nullptr);
        SDL_FreeSurface(back_);
        back_ = bigger;
        markAllDirty();
    }

    void markDirty(const SDL_Rect& r) { dirty_ = unite(dirty_, r); }
    void markAllDirty() {
        if (back_) dirty_ = {0, 0, back_->w, back_->h};
    }

    static void invert(SDL_Surface* surface, const SDL_Rect& area) {
        SDL_Rect bounds{0, 0, surface->w, surface->h}, r;
        if (!SDL_IntersectRect(&area, &bounds, &r)) return;
        const SDL_PixelFormat* f = surface->format;
        if (f->BytesPerPixel != 4) {
            SDL_FillRect(surface, &r, SDL_MapRGB(f, 255, 255, 255));
            return;
        }
        const Uint32 mask = f->Rmask | f->Gmask | f->Bmask;
        for (int y = r.y; y < r.y + r.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = r.x; x < r.x + r.w; ++x) row[x] ^= mask;
        }
    }

    // ---- fonts ----
    // Opens the face at the point size whose line height is `height` pixels, squeezed
    // or widened so that a cell is `width` pixels (0: the face's own width).
    static std::unique_ptr<LoadedFont> openFont(const std::string& face, int height, int width, bool bold) {
        FontFile file;
        if (!sdl::findMonospaceFont(face, bold, file)) return nullptr;
        TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), height, file.index);
        if (!font) return nullptr;
        if (bold && !file.bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        unsigned hdpi = 72;
        auto size = [&](int pt) { return TTF_SetFontSizeDPI(font, pt, hdpi, 72) == 0; };
        int pt = std::max(1, height * height / std::max(1, TTF_FontHeight(font)));
        size(pt);
        while (pt > 1 && TTF_FontHeight(font) > height) size(--pt);
        for (int guard = 0; guard < 64; ++guard) {
            if (!size(pt + 1) || TTF_FontHeight(font) > height) break;
            ++pt;
        }
        size(pt);
        int advance = advanceOf(font);
        if (width > 0 && advance > 0 && advance != width) {
            hdpi = std::max(1u, static_cast<unsigned>((72 * width + advance / 2) / advance));
            size(pt);
            for (int guard = 0; guard < 64 && advanceOf(font) > width && hdpi > 1; ++guard) --hdpi, size(pt);
            for (int guard = 0; guard < 64; ++guard) {
                ++hdpi;
                size(pt);
                if (advanceOf(font) > width) {
                    --hdpi;
                    size(pt);
                    break;
                }
            }
            advance = advanceOf(font);
        }
        auto loaded = std::make_unique<LoadedFont>();
        loaded->font = font;
        loaded->metrics.averageWidth = width > 0 ? width : std::max(1, advance);
        loaded->metrics.height = std::max(1, TTF_FontHeight(font));
        loaded->metrics.ascent = TTF_FontAscent(font);
        loaded->metrics.externalLeading = 0;
        loaded->metrics.overhang = 0;
        return loaded;
    }

    static int advanceOf(TTF_Font* font) {
        int advance = 0;
        if (TTF_GlyphMetrics32(font, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0) return 0;
        return advance;
    }

    // Font 0: always there while the backend runs, made when first used.
    LoadedFont* systemFont() const {
        if (!systemFontTried_ && started_) {
            systemFontTried_ = true;
            systemFont_ = openFont(sdl::fallbackFace, systemFontHeight, 0, false);
        }
        return systemFont_.get();
    }

    LoadedFont* fontFor(FontHandle handle) const {
        auto it = fonts_.find(handle);
        if (it != fonts_.end()) return it->second.get();
        return systemFont();
    }

    const Glyph& glyph(LoadedFont& f, std::uint8_t byte) {
        Glyph& g = f.glyphs[byte];
        if (g.ready) return g;
        g.ready = true;
        char32_t c = formats::cp1252ToUnicode(byte);
        if (c <= 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xA0 || !TTF_GlyphIsProvided32(f.font, c)) return g;
        SDL_Surface* rendered = TTF_RenderGlyph32_Blended(f.font, c, SDL_Color{255, 255, 255, 255});
        if (!rendered) return g;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (!argb) return g;
        int minx = 0;
        TTF_GlyphMetrics32(f.font, c, &minx, nullptr, nullptr, nullptr, nullptr);
        g.left = std::min(0, minx);
        g.width = argb->w;
        g.height = argb->h;
        g.alpha.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < g.width; ++x) g.alpha[static_cast<std::size_t>(y) * g.width + x] = row[x] >> 24;
        }
        SDL_FreeSurface(argb);
        return g;
    }

    // Lays the glyph over the cell's background, clipped to the cell.
    void blendGlyph(const Glyph& g, int cellX, int cellY, int cellWidth, int cellHeight, Rgb fg, Rgb bg) {
        int x0 = std::max({cellX, cellX + g.left, 0});
        int x1 = std::min({cellX + cellWidth, cellX + g.left + g.width, back_->w});
        int y0 = std::max(cellY, 0);
        int y1 = std::min({cellY + cellHeight, cellY + g.height, back_->h});
        auto mix = [](int a, int front, int back) { return (front * a + back * (255 - a) + 127) / 255; };
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(back_->pixels) + y * back_->pitch);
            const std::uint8_t* coverage = &g.alpha[static_cast<std::size_t>(y - cellY) * g.width];
            for (int x = x0; x < x1; ++x) {
                int a = coverage[x - cellX - g.left];
                if (a == 0) continue;
                Uint32 r = static_cast<Uint32>(mix(a, fg.r, bg.r)), gr = static_cast<Uint32>(mix(a, fg.g, bg.g)),
                       b = static_cast<Uint32>(mix(a, fg.b, bg.b));
                row[x] = (r << 16) | (gr << 8) | b;   // the backbuffer is XRGB8888
            }
        }
    }

    bool started_ = false;
    bool videoUp_ = false, ttfUp_ = false;
    Uint32 wakeEvent_ = 0;
    std::mutex wakeMutex_;
    bool wakePending_ = false;
    std::uint16_t textMod_ = 0;

    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    SDL_Surface* back_ = nullptr;
    SDL_Surface* shownSurface_ = nullptr;
    int shownWidth_ = 0, shownHeight_ = 0;
    SDL_Rect dirty_{};
    Caret caret_;
    SDL_Rect shownCaret_{};

    std::map<FontHandle, std::unique_ptr<LoadedFont>> fonts_;
    FontHandle nextFont_ = 1;
    mutable std::unique_ptr<LoadedFont> systemFont_;
    mutable bool systemFontTried_ = false;
    std::map<BitmapHandle, SDL_Surface*> bitmaps_;
    BitmapHandle nextBitmap_ = 1;
};

WindowBackend* asWindow(Backend& backend) { return dynamic_cast<WindowBackend*>(&backend); }

}  // namespace


namespace sdl {
bool windowPixel(Backend& backend, int x, int y, Rgb& out) {
    WindowBackend* w = asWindow(backend);
    return w && w->pixel(x, y, out);
}
bool saveWindowImage(Backend& backend, const std::string& path) {
    WindowBackend* w = asWindow(backend);
    return w && w->save(path);
}
std::string videoDriver(Backend& backend) {
    WindowBackend* w = asWindow(backend);
    return w ? w->driver() : std::string{};
}
}  // namespace sdl

// The entry point the SDL module offers (see platform/sdl_module.cpp).
extern "C" Backend* kalimo_sdl_window_backend() { return new WindowBackend(); }

}  // namespace platform
