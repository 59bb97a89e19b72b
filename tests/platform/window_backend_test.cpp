// The window backend: keyboard translation and font lookup (no display needed), the
// backbuffer drawing read back from the window (a real display, or SDL's dummy video
// driver when there is none), and typed keys arriving as messages (X display with
// xdotool only).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/riff.h"
#include "audio/wav_player.h"
#include "console/appearance.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/backend.h"
#include "platform/headless/world.h"
#include "platform/pixel_backend.h"
#include "platform/platform.h"
#include "platform/sdl/font_lookup.h"
#include "platform/sdl/key_translation.h"
#include "platform/sdl/window_backend.h"
#include "sound/sound.h"
#include "support/ci.h"
#include "support/world.h"

namespace {

using kalimo::testing::ScopedEnv;

using namespace platform;
using sdl::translateKey;
using sdl::translateText;

constexpr std::uint8_t S = MOD_SHIFT_DOWN, C = MOD_CONTROL_DOWN, A = MOD_MENU_DOWN;

struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    std::uint16_t mod;
    bool down;
    std::uint32_t message;
    int virtualKey;
    std::uint8_t state;
    int character;
};

TEST(WindowKeyTranslation, KeysGiveTheConsoleMessages) {
    const KeyCase cases[] = {
        {"plain letter: its text comes as text input", 'a', SDL_SCANCODE_A, 0, true, WM_KEYDOWN, 'A', 0, -1},
        {"Ctrl+letter makes the control code", 'a', SDL_SCANCODE_A, KMOD_LCTRL, true, WM_KEYDOWN, 'A', C, 1},
        {"Ctrl+Shift+Z is 26 too", 'z', SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LSHIFT, true, WM_KEYDOWN, 'Z', C | S, 26},
        {"Alt+letter is a system key without a character", 'x', SDL_SCANCODE_X, KMOD_LALT, true, WM_SYSKEYDOWN, 'X', A, -1},
        {"AltGr is Ctrl+Alt and an ordinary key", 'q', SDL_SCANCODE_Q, KMOD_RALT, true, WM_KEYDOWN, 'Q', C | A, -1},
        {"Ctrl+Alt is AltGr", 'e', SDL_SCANCODE_E, KMOD_LCTRL | KMOD_LALT, true, WM_KEYDOWN, 'E', C | A, -1},
        {"F10 is a system key", SDLK_F10, SDL_SCANCODE_F10, 0, true, WM_SYSKEYDOWN, VK_F10, 0, -1},
        {"Ctrl+F10 is not", SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, true, WM_KEYDOWN, VK_F10, C, -1},
        {"Alt+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, true, WM_SYSKEYDOWN, VK_F4, A, -1},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, true, WM_KEYDOWN, 112, 0, -1},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, true, WM_KEYDOWN, 123, 0, -1},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, true, WM_KEYDOWN, VK_TAB, 0, 9},
        {"Shift+Tab is 9 as well", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, true, WM_KEYDOWN, VK_TAB, S, 9},
        {"Ctrl+Tab types nothing", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL, true, WM_KEYDOWN, VK_TAB, C, -1},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, true, WM_KEYDOWN, VK_RETURN, 0, 13},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, true, WM_KEYDOWN, VK_RETURN, 0, 13},
        {"Ctrl+Enter stays 13 (the console makes 10)", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, true, WM_KEYDOWN,
         VK_RETURN, C, 13},
        {"Alt+Enter types nothing", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true, WM_SYSKEYDOWN, VK_RETURN, A, -1},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, true, WM_KEYDOWN, VK_ESCAPE, 0, 27},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, true, WM_KEYDOWN, VK_BACK, 0, 8},
        {"Ctrl+Backspace stays 8 (the console makes 127)", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_RCTRL, true,
         WM_KEYDOWN, VK_BACK, C, 8},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, true, WM_KEYDOWN, VK_PAUSE, 0, -1},
        {"Ctrl+Pause is Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, true, WM_KEYDOWN, VK_CANCEL, C, -1},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, true, WM_KEYDOWN, VK_HOME, 0, -1},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, true, WM_KEYDOWN, VK_END, 0, -1},
        {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, true, WM_KEYDOWN, VK_PRIOR, 0, -1},
        {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, true, WM_KEYDOWN, VK_NEXT, 0, -1},
        {"Shift+Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_RSHIFT, true, WM_KEYDOWN, VK_INSERT, S, -1},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, true, WM_KEYDOWN, VK_DELETE, 0, -1},
        {"Alt+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT, true, WM_SYSKEYDOWN, VK_LEFT, A, -1},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, true, WM_KEYDOWN, VK_UP, 0, -1},
        {"Space: its blank comes as text", ' ', SDL_SCANCODE_SPACE, 0, true, WM_KEYDOWN, VK_SPACE, 0, -1},
        {"keypad 8 with NumLock is a digit key", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, true, WM_KEYDOWN, 0x68, 0, -1},
        {"keypad 8 without NumLock is Up", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, true, WM_KEYDOWN, VK_UP, 0, -1},
        {"NumLock and CapsLock are not modifiers", 'a', SDL_SCANCODE_A, KMOD_NUM | KMOD_CAPS | KMOD_LCTRL, true,
         WM_KEYDOWN, 'A', C, 1},
        {"a letter key of another script keeps its place", 0x0444, SDL_SCANCODE_A, 0, true, WM_KEYDOWN, 'A', 0, -1},
        {"the Brazilian c-cedilla key", 0xE7, SDL_SCANCODE_SEMICOLON, 0, true, WM_KEYDOWN, VK_OEM_1, 0, -1},
        {"a digit key that types a sign", '&', SDL_SCANCODE_1, 0, true, WM_KEYDOWN, '1', 0, -1},
        {"apostrophe key", '\'', SDL_SCANCODE_APOSTROPHE, 0, true, WM_KEYDOWN, VK_OEM_7, 0, -1},
        {"key release", 'a', SDL_SCANCODE_A, 0, false, WM_KEYUP, 'A', 0, -1},
        {"release with Alt held", 'x', SDL_SCANCODE_X, KMOD_LALT, false, WM_SYSKEYUP, 'X', A, -1},
        {"the Alt key's own release", SDLK_LALT, SDL_SCANCODE_LALT, 0, false, WM_SYSKEYUP, VK_MENU, 0, -1},
        {"the AltGr key's own release", SDLK_RALT, SDL_SCANCODE_RALT, 0, false, WM_KEYUP, VK_MENU, 0, -1},
        {"Shift key", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true, WM_KEYDOWN, VK_SHIFT, S, -1},
        {"a key the console has no code for", SDLK_F13, SDL_SCANCODE_F13, 0, true, 0, 0, 0, -1},
    };
    for (const KeyCase& c : cases) {
        sdl::KeyTranslation t = translateKey(c.sym, c.scancode, c.mod, c.down);
        EXPECT_EQ(t.message, c.message) << c.what;
        EXPECT_EQ(t.virtualKey, c.virtualKey) << c.what;
        EXPECT_EQ(t.keyState, c.state) << c.what;
        EXPECT_EQ(t.character, c.character) << c.what;
    }
}

TEST(WindowKeyTranslation, TypedTextBecomesCodePage1252OrIsDropped) {
    struct TextCase {
        const char* what;
        const char* utf8;
        std::uint16_t mod;
        std::string expected;
    } cases[] = {
        {"a letter", "a", 0, "a"},
        {"an accented letter from a dead key", "\xC3\xA7", 0, "\xE7"},
        {"the euro sign", "\xE2\x82\xAC", 0, "\x80"},
        {"Shift with CapsLock and NumLock", "A", KMOD_LSHIFT | KMOD_CAPS | KMOD_NUM, "A"},
        {"Alt+letter: the key means its Alt code", "q", KMOD_LALT, ""},
        {"AltGr delivers its character", "@", KMOD_RALT, "@"},
        {"AltGr with Shift", "\xC2\xAA", KMOD_RALT | KMOD_LSHIFT, "\xAA"},
        {"Ctrl+Alt is AltGr", "\xE2\x82\xAC", KMOD_LCTRL | KMOD_LALT, "\x80"},
        {"Ctrl alone: the control code was made from the key", "a", KMOD_LCTRL, ""},
        {"the logo key", "x", KMOD_LGUI, ""},
        {"a character without a code is marked, to be refused", "a\xE6\x97\xA5" "b", 0, "a\x90" "b"},
        {"control characters are left out", "\x7F", 0, ""},
        {"malformed text", "\xFF", 0, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(translateText(c.utf8, c.mod), c.expected) << c.what;
}

bool haveFallbackFace() {
    sdl::FontFile f;
    return sdl::findMonospaceFont("", false, f) && f.family == sdl::fallbackFace;
}

TEST(WindowFontLookup, OnlyAnInstalledMonospacedFaceIsTaken) {
    if (!haveFallbackFace()) KALIMO_SKIP_OR_FAIL_ON_CI("DejaVu Sans Mono is not installed");
    sdl::FontFile f;
    ASSERT_TRUE(sdl::findMonospaceFont("Lucida Console", false, f));
    EXPECT_EQ(f.family, sdl::fallbackFace) << "a face that is not installed gives the fallback, not a look-alike";
    ASSERT_TRUE(sdl::findMonospaceFont("DejaVu Sans", false, f));
    EXPECT_EQ(f.family, sdl::fallbackFace) << "a proportional face gives the fallback";
    EXPECT_NE(f.path.find("Mono"), std::string::npos) << f.path;
    ASSERT_TRUE(sdl::findMonospaceFont("dejavu sans mono", true, f));
    EXPECT_TRUE(f.bold);
    EXPECT_NE(f.path.find("Bold"), std::string::npos) << "bold prefers the face's own bold file: " << f.path;
}

// Sets an environment variable (or removes it, for null) for one scope.
TEST(WindowBackendStart, WithoutADisplayItDeclinesAndShutsDownCleanly) {
    ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt), driver("SDL_VIDEODRIVER", std::nullopt);
    auto b = makeWindowBackend();
    EXPECT_FALSE(b->start());
    EXPECT_FALSE(b->createWindow("x", 100, 100));
    EXPECT_EQ(b->createFont(FontRequest{}), 0);
    b->pollEvents();
    b->wake();
    b->shutdown();
    b->shutdown();
}

// ---- drawing, read back from the window ----

class WindowBackendDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // No desktop: SDL's dummy driver still gives a window surface to read.
        if (!display || !*display) driver_ = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "dummy");
        backend_ = makeWindowBackend();
        pixels_ = dynamic_cast<PixelBackend*>(backend_.get());
        ASSERT_NE(pixels_, nullptr) << "the window draws in pixels";
        if (!backend_->start()) KALIMO_SKIP_OR_FAIL_ON_CI("no video driver can be started");
        if (!haveFallbackFace()) KALIMO_SKIP_OR_FAIL_ON_CI("DejaVu Sans Mono is not installed");
        ASSERT_TRUE(backend_->createWindow("Teste \xE7", width, height));
        backend_->showWindow(false);
    }
    void TearDown() override {
        if (backend_) backend_->shutdown();
        driver_.reset();
    }
    Rgb at(int x, int y) {
        Rgb c;
        EXPECT_TRUE(sdl::windowPixel(*backend_, x, y, c)) << x << "," << y;
        return c;
    }
    // Whether some pixel of the area is exactly `colour`.
    bool shows(const Rect& area, Rgb colour) {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (at(x, y) == colour) return true;
        return false;
    }
    void text(FontHandle font, int x, int y, const char* s, Rgb fg, Rgb bg) {
        pixels_->textOut(font, x, y, reinterpret_cast<const std::uint8_t*>(s), static_cast<int>(std::strlen(s)), fg,
                          bg);
    }

    // The face asked for at 13 x 28 pixels a cell.
    FontHandle cellFont() {
        FontRequest request;
        std::strcpy(request.face, "Lucida Console");
        request.height = 28;
        request.width = 13;
        return backend_->createFont(request);
    }

    static constexpr int width = 13 * 20, height = 28 * 5;
    std::unique_ptr<ScopedEnv> driver_;
    std::unique_ptr<Backend> backend_;
    PixelBackend* pixels_ = nullptr;
};

constexpr Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, black{0, 0, 0}, white{255, 255, 255};

TEST_F(WindowBackendDrawing, TextRunsFillTheirCellsInTheirColours) {
    FontHandle font = cellFont();
    ASSERT_NE(font, 0);
    FontMetrics m = backend_->fontMetrics(font);
    EXPECT_EQ(m.averageWidth, 13) << "the asked width is the cell width";
    EXPECT_EQ(m.height + m.externalLeading, 28) << "the asked height is the cell height";
    EXPECT_GT(m.ascent, 14);
    EXPECT_LT(m.ascent, 28);

    pixels_->fillRect({0, 0, width, height}, black);
    text(font, 0, 0, "AB", red, blue);
    text(font, 2 * 13, 0, "CD", green, black);
    text(font, 0, 28, "\xC7\xE3", white, black);   // code page 1252 letters
    backend_->present();

    // Backgrounds are opaque over the whole run and stop exactly at the cell pitch.
    EXPECT_EQ(at(0, 0), blue);
    EXPECT_EQ(at(25, 1), blue);
    EXPECT_EQ(at(26, 1), black);
    EXPECT_EQ(at(25, 27), blue);
    EXPECT_EQ(at(0, 28), black);
    // Every glyph is drawn, in its colour, inside its own cell.
    EXPECT_TRUE(shows({0, 0, 13, 28}, red));
    EXPECT_TRUE(shows({13, 0, 26, 28}, red));
    EXPECT_TRUE(shows({26, 0, 39, 28}, green));
    EXPECT_TRUE(shows({39, 0, 52, 28}, green));
    EXPECT_FALSE(shows({52, 0, 80, 28}, green));
    EXPECT_TRUE(shows({0, 28, 13, 56}, white));
    EXPECT_TRUE(shows({13, 28, 26, 56}, white));

    // What the window shows is what a saved image holds.
    std::string path = testing::TempDir() + "window_backend_text.bmp";
    ASSERT_TRUE(sdl::saveWindowImage(*backend_, path));
    SDL_Surface* image = SDL_LoadBMP(path.c_str());
    ASSERT_NE(image, nullptr);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(image);
    ASSERT_NE(rgb, nullptr);
    auto pixel = [&](int x, int y) {
        Uint32 v = static_cast<const Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x];
        return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    };
    EXPECT_EQ(pixel(0, 0), blue);
    EXPECT_EQ(pixel(30, 1), black);
    SDL_FreeSurface(rgb);
    std::remove(path.c_str());
    backend_->deleteFont(font);
}

TEST_F(WindowBackendDrawing, FontsFallBackAndStayWithinSaneSizes) {
    FontMetrics system = backend_->fontMetrics(0);
    EXPECT_GE(system.height, 14);
    EXPECT_LE(system.height, 16);
    EXPECT_GT(system.averageWidth, 5);

    FontRequest natural;
    std::strcpy(natural.face, "No Such Face");
    natural.height = 21;
    FontHandle f = backend_->createFont(natural);
    ASSERT_NE(f, 0);
    EXPECT_EQ(backend_->fontMetrics(f).height, 21);
    EXPECT_EQ(backend_->fontMetrics(f).averageWidth, 11) << "the face's own pitch at that height";

    FontRequest bold = natural;
    bold.weight = 700;
    FontHandle b = backend_->createFont(bold);
    ASSERT_NE(b, 0);
    EXPECT_EQ(backend_->fontMetrics(b).height, 21);

    FontRequest absurd;
    absurd.height = 100000;
    absurd.width = 100000;
    FontHandle big = backend_->createFont(absurd);
    ASSERT_NE(big, 0);
    EXPECT_LE(backend_->fontMetrics(big).height, 512);
    EXPECT_LE(backend_->fontMetrics(big).averageWidth, 512);
    // An unknown handle draws with the system font rather than failing.
    pixels_->fillRect({0, 0, width, height}, black);
    text(12345, 0, 0, "H", white, red);
    backend_->present();
    EXPECT_EQ(at(0, 0), red);
    EXPECT_TRUE(shows({0, 0, system.averageWidth, system.height}, white));
}

TEST_F(WindowBackendDrawing, CaretIsLaidOverTheCellWithoutSpoilingIt) {
    pixels_->fillRect({0, 0, width, height}, black);
    pixels_->fillRect({0, 0, 13, 28}, blue);
    backend_->present();
    pixels_->caretCreate(13, 2);
    pixels_->caretMove(0, 24);
    EXPECT_EQ(at(0, 24), blue) << "a created caret is hidden until shown";
    pixels_->caretShow();
    EXPECT_EQ(at(0, 24), (Rgb{255, 255, 0})) << "inverted blue";
    EXPECT_EQ(at(12, 25), (Rgb{255, 255, 0}));
    EXPECT_EQ(at(0, 26), blue);
    EXPECT_EQ(at(13, 24), black) << "beside the caret";
    pixels_->caretMove(13, 24);
    EXPECT_EQ(at(0, 24), blue) << "the old place is restored";
    EXPECT_EQ(at(13, 24), white);
    // Drawing under the caret keeps it on top.
    pixels_->fillRect({13, 0, 26, 28}, green);
    backend_->present();
    EXPECT_EQ(at(13, 24), (Rgb{255, 0, 255}));
    pixels_->caretDestroy();
    EXPECT_EQ(at(13, 24), green);
    EXPECT_EQ(at(0, 24), blue);
}

TEST_F(WindowBackendDrawing, TheGridsCellsScrollAndCaretLandAtTheFontsPitch) {
    FontHandle font = cellFont();
    ASSERT_NE(font, 0);
    FontMetrics m = backend_->fontMetrics(font);
    ASSERT_EQ(m.overhang, 0);
    backend_->setGrid(20, 5, font);
    pixels_->fillRect({0, 0, width, height}, black);
    const std::uint8_t ab[] = {'A', 'B'};
    backend_->showCells(1, 2, ab, 2, red, blue);   // row 1, columns 2 and 3
    backend_->present();
    EXPECT_EQ(at(26, 28), blue) << "the run starts at its cell";
    EXPECT_EQ(at(25, 28), black);
    EXPECT_EQ(at(26, 27), black);
    EXPECT_EQ(at(51, 55), blue) << "and ends with its last cell";
    EXPECT_EQ(at(52, 55), black);

    // Rows 0 to 2 scroll up one: row 1 comes to row 0, row 2 comes blank in the fill.
    backend_->scrollUp({0, 0, 20, 3}, green);
    backend_->present();
    EXPECT_EQ(at(26, 0), blue);
    EXPECT_EQ(at(26, 28), black);
    EXPECT_EQ(at(0, 2 * 28), green);
    EXPECT_EQ(at(width - 1, 3 * 28 - 1), green);
    EXPECT_EQ(at(0, 3 * 28), black) << "rows below the area keep their pixels";

    // The caret: the cell's width, two pixels high, on the baseline.
    backend_->caretAt(1, 0);
    EXPECT_EQ(at(13, m.ascent), white) << "inverted black";
    EXPECT_EQ(at(25, m.ascent + 1), white);
    EXPECT_EQ(at(13, m.ascent + 2), black);
    EXPECT_EQ(at(12, m.ascent), black);
    backend_->caretOff();
    EXPECT_EQ(at(13, m.ascent), black);
}

TEST_F(WindowBackendDrawing, CopyRectMovesOverlappingAreasBothWays) {
    auto bands = [&] {
        pixels_->fillRect({0, 0, width, 10}, red);
        pixels_->fillRect({0, 10, width, 20}, green);
        pixels_->fillRect({0, 20, width, 30}, blue);
        pixels_->fillRect({0, 30, width, height}, black);
    };
    bands();
    pixels_->copyRect({0, 10, width, 30}, 0, 0);   // scroll up one band
    backend_->present();
    EXPECT_EQ(at(5, 0), green);
    EXPECT_EQ(at(5, 9), green);
    EXPECT_EQ(at(5, 10), blue);
    EXPECT_EQ(at(5, 20), blue) << "rows below the copy keep their pixels";

    bands();
    pixels_->copyRect({0, 0, width, 20}, 0, 10);   // down, overlapping
    backend_->present();
    EXPECT_EQ(at(5, 0), red);
    EXPECT_EQ(at(5, 10), red);
    EXPECT_EQ(at(5, 19), red);
    EXPECT_EQ(at(5, 20), green);
    EXPECT_EQ(at(5, 30), black);

    bands();
    pixels_->copyRect({0, 0, 20, 10}, 10, 0);   // sideways, overlapping
    pixels_->copyRect({-50, -50, 30, 30}, width - 5, height - 5);   // mostly outside: clipped, no crash
    backend_->present();
    EXPECT_EQ(at(15, 5), red);
    EXPECT_EQ(at(29, 5), red);
}

TEST_F(WindowBackendDrawing, SnapshotStretchesIntoTheClientArea) {
    pixels_->fillRect({0, 0, width / 2, height}, red);
    pixels_->fillRect({width / 2, 0, width, height}, blue);
    BitmapHandle shot = backend_->snapshot(width + 8, height + 30);
    ASSERT_NE(shot, 0);
    pixels_->fillRect({0, 0, width, height}, black);
    // Zoom twice about the top-left corner: the left half fills the window.
    backend_->stretch(shot, {0, 0, (width + 8) / 2, (height + 30) / 2}, {0, 0, width + 8, height + 30});
    backend_->present();
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(width - 1, height - 1), red);
    // The right half, zoomed, is blue everywhere.
    backend_->stretch(shot, {width / 2, 0, width, height / 2}, {0, 0, width, height});
    backend_->present();
    EXPECT_EQ(at(0, 0), blue);
    EXPECT_EQ(at(width - 1, height - 1), blue);
    backend_->freeBitmap(shot);
    backend_->freeBitmap(shot);   // twice is harmless
    backend_->stretch(shot, {0, 0, 10, 10}, {0, 0, 10, 10});
}

TEST_F(WindowBackendDrawing, WakeEndsAWaitFromAnotherThreadEveryTime) {
    for (int round = 0; round < 2; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::thread waker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            backend_->wake();
            backend_->wake();   // a second wake while one is pending changes nothing
        });
        backend_->waitEvents(20000);
        waker.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "round " << round;
    }
}

TEST_F(WindowBackendDrawing, ClipboardSpeaksUtf8AndLinefeedsToTheDesktop) {
    ASSERT_TRUE(backend_->setClipboard("linha 1\r\nlinha 2 \xE7\x80"));
    char* host = SDL_GetClipboardText();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(std::string(host), "linha 1\nlinha 2 \xC3\xA7\xE2\x82\xAC");
    SDL_free(host);
    ASSERT_EQ(SDL_SetClipboardText("de fora\nsegunda \xE2\x86\x92 fim"), 0);
    std::string text;
    ASSERT_TRUE(backend_->getClipboard(text));
    EXPECT_EQ(text, "de fora\r\nsegunda ? fim") << "a character without a code page 1252 code becomes '?'";
}

// ---- typed keys under a real X display ----

std::vector<Message> received;

LResult recordingProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR: {
        Message m;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.keyState = static_cast<std::uint8_t>((getKeyState(VK_SHIFT) < 0 ? S : 0) |
                                               (getKeyState(VK_CONTROL) < 0 ? C : 0) |
                                               (getKeyState(VK_MENU) < 0 ? A : 0));
        received.push_back(m);
        return 0;
    }
    case WM_PAINT:
        return defWindowProc(window, message, wParam, lParam);
    default:
        return 0;
    }
}

bool contains(std::uint32_t message, WParam wParam, std::uint8_t state) {
    for (const Message& m : received)
        if (m.message == message && m.wParam == wParam && m.keyState == state) return true;
    return false;
}

bool containsMessage(std::uint32_t message, WParam wParam) {
    for (const Message& m : received)
        if (m.message == message && m.wParam == wParam) return true;
    return false;
}

void pumpFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        Message m;
        while (peekMessage(m, 0, true)) dispatchMessage(m);
        backend().waitEvents(20);
    }
}

// Without a window manager nobody hands out the focus: a shown window asks for it
// itself, and asks again while it waits, since a window that another test on the
// same display showed or closed meanwhile may have taken it or dropped it.
bool waitForFocus(WindowHandle w) {
    for (int i = 0; i < 100 && !isActiveWindow(w); ++i) {
        if (i % 10 == 9) showWindow(w, false);
        pumpFor(std::chrono::milliseconds(20));
    }
    return isActiveWindow(w);
}

// The test installs the window backend as the program's own; a fresh headless world
// replaces it at the end, however the test ends.
struct WorldRestorer {
    ~WorldRestorer() { headless::resetWorld(); }
};

TEST(WindowBackendKeys, KeysTypedOnTheDisplayArriveAsMessages) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) KALIMO_SKIP_OR_FAIL_ON_CI("no X display");
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) KALIMO_SKIP_OR_FAIL_ON_CI("xdotool is not installed");
    auto window = makeWindowBackend();
    if (!window->start() || sdl::videoDriver(*window) != "x11") KALIMO_SKIP_OR_FAIL_ON_CI("no X display can be opened");
    WorldRestorer restore;
    installBackend(std::move(window));
    received.clear();
    WindowHandle w = createWindow(recordingProc, "kalimo-window-backend-test", 400, 300);
    ASSERT_NE(w, 0);
    showWindow(w, false);
    if (!waitForFocus(w)) KALIMO_SKIP_OR_FAIL_ON_CI("the window did not get the keyboard focus");
    int rc = std::system(
        "xdotool type --delay 30 'aB' && xdotool key --delay 30 ctrl+c shift+Tab alt+x F10 Return BackSpace "
        "ctrl+Return KP_Enter");
    ASSERT_EQ(rc, 0);
    pumpFor(std::chrono::milliseconds(600));

    EXPECT_TRUE(contains(WM_KEYDOWN, 'A', 0));
    EXPECT_TRUE(contains(WM_CHAR, 'a', 0));
    EXPECT_TRUE(contains(WM_KEYUP, 'A', 0)) << "real key releases arrive";
    EXPECT_TRUE(contains(WM_CHAR, 'B', S));
    EXPECT_TRUE(contains(WM_KEYDOWN, 'C', C));
    EXPECT_TRUE(contains(WM_CHAR, 3, C));
    EXPECT_FALSE(containsMessage(WM_CHAR, 'c')) << "Ctrl+C types only its control code";
    EXPECT_TRUE(contains(WM_CHAR, 9, S)) << "Shift+Tab";
    EXPECT_TRUE(contains(WM_SYSKEYDOWN, 'X', A));
    EXPECT_FALSE(containsMessage(WM_CHAR, 'x')) << "Alt+X types nothing";
    EXPECT_TRUE(contains(WM_SYSKEYDOWN, VK_F10, 0));
    EXPECT_TRUE(contains(WM_CHAR, 13, 0));
    EXPECT_TRUE(contains(WM_CHAR, 8, 0));
    EXPECT_TRUE(contains(WM_CHAR, 13, C)) << "Ctrl+Enter";
    // Order: the key-down comes before its character, the character before the release.
    std::size_t down = received.size(), chr = received.size(), up = received.size();
    for (std::size_t i = 0; i < received.size(); ++i) {
        const Message& m = received[i];
        if (m.message == WM_KEYDOWN && m.wParam == 'A' && down == received.size()) down = i;
        if (m.message == WM_CHAR && m.wParam == 'a' && chr == received.size()) chr = i;
        if (m.message == WM_KEYUP && m.wParam == 'A' && up == received.size()) up = i;
    }
    EXPECT_LT(down, chr);
    EXPECT_LT(chr, up);
    destroyWindow(w);
}

// ---- the console itself in a window on a real X display ----

class WindowConsole : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) KALIMO_SKIP_OR_FAIL_ON_CI("no X display");
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) KALIMO_SKIP_OR_FAIL_ON_CI("xdotool is not installed");
        auto window = makeWindowBackend();
        if (!window->start() || sdl::videoDriver(*window) != "x11") KALIMO_SKIP_OR_FAIL_ON_CI("no X display can be opened");
        dir_ = kalimo::testing::makeTempDir();
        setenv("KALIMO_WINDIR", dir_.c_str(), 1);
        installBackend(std::move(window));
        restore_ = std::make_unique<WorldRestorer>();
        console::startUp();
        ::audio::resetWavPlayer();
    }
    void TearDown() override {
        restore_.reset();
        kalimo::testing::isolateSettings();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Opens the console with these settings; false when it did not get the keyboard.
    bool open(const std::string& settings) {
        std::ofstream(dir_ + "/KALIMO.INI") << settings;
        console::openConsole();
        for (int i = 0; i < 100 && !isActiveWindow(console::consoleWindow); ++i) pumpFor(std::chrono::milliseconds(20));
        return isActiveWindow(console::consoleWindow);
    }
    std::string dir_;
    std::unique_ptr<WorldRestorer> restore_;
};

TEST_F(WindowConsole, ALargeFontShrinksSoTheWindowFitsTheWorkArea) {
    Rect work = systemMetrics().workArea;
    // Cells well beyond what 80 x 25 of them leave room for (18 x 40 on 1280 x 800).
    int width = work.width() / 80 + 2, height = work.height() / 25 + 8;
    open("[VIDEO]\nLARGURALETRA=" + std::to_string(width) + "\nALTURALETRA=" + std::to_string(height) + "\n");
    pumpFor(std::chrono::milliseconds(200));
    Rect frame = windowRect(console::consoleWindow);
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right) << "the window is " << frame.width() << " wide";
    EXPECT_LE(frame.bottom, work.bottom) << "the window is " << frame.height() << " high";
    FontMetrics m = fontMetrics(console::appearance.font);
    EXPECT_GE(clientRect(console::consoleWindow).height(), 25 * (m.height + m.externalLeading)) << "all 25 rows show";
}

TEST_F(WindowConsole, TypedTextBeyondTheKeyQueueIsKept) {
    if (!open("")) KALIMO_SKIP_OR_FAIL_ON_CI("the window did not get the keyboard focus");
    std::string typed;
    for (int i = 0; i < 100; ++i) typed += static_cast<char>('a' + i % 26);
    // Typed while the program reads nothing: more than the queue's 64 keys wait.
    ASSERT_EQ(std::system(("xdotool type --delay 2 " + typed).c_str()), 0);
    std::string read;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (read.size() < typed.size() && std::chrono::steady_clock::now() < end) {
        if (console::keyAvailable()) read += static_cast<char>(console::getKey());
        else backend().waitEvents(20);
    }
    EXPECT_EQ(read, typed);
}

TEST_F(WindowConsole, CtrlAloneSilencesAtOnceAndQueuesNothing) {
    if (!open("")) KALIMO_SKIP_OR_FAIL_ON_CI("the window did not get the keyboard focus");
    std::vector<std::uint8_t> image(formats::wavHeaderSize + 11025 * 4, 128);   // four seconds
    formats::buildWavHeader(image.data(), 11025 * 4, 11025, 8, 1);
    std::thread user([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(std::system("xdotool key ctrl"), 0);
    });
    auto start = std::chrono::steady_clock::now();
    sound::playImageAndWait(image.data(), image.size());
    auto took = std::chrono::steady_clock::now() - start;
    user.join();
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_FALSE(console::keyAvailable());
}

}  // namespace
