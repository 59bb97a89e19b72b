// The Win32 window console: keyboard messages from the window's queue reach the
// core's queue as they came (characters in code page 1252), and the title, the close
// item and the clipboard go through the wide calls. Needs a screen (under wine: an X
// display); skipped without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/world.h"
#include "platform/platform.h"
#include "support/ci.h"

#include <windows.h>

using namespace platform;

namespace {
BOOL CALLBACK takeConsoleWindow(HWND w, LPARAM out) {
    wchar_t name[32] = L"";
    GetClassNameW(w, name, 32);
    if (std::wstring(name) != L"KalimoConsole") return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
}

// This thread's console window (other test processes may show theirs at the same time).
HWND ownWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), takeConsoleWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

LResult procedure(WindowHandle w, std::uint32_t message, WParam wParam, LParam lParam) {
    return defWindowProc(w, message, wParam, lParam);
}

class Win32Window : public ::testing::Test {
protected:
    void SetUp() override {
        auto window = makeWindowBackend();
        if (!window || !window->start()) KALIMO_SKIP_OR_FAIL_ON_CI("no window backend");
        installBackend(std::move(window));
        handle = createWindow(procedure, "A\xE7\xE3o", 660, 460);
        if (!handle) KALIMO_SKIP_OR_FAIL_ON_CI("no screen for a window");
        showWindow(handle, false);
        hwnd = ownWindow();
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        if (handle) destroyWindow(handle);
        headless::resetWorld();
    }

    // The input messages now queued, in order.
    std::vector<Message> input() {
        std::vector<Message> out;
        Message m;
        while (peekMessage(m, 0, true)) {
            if (m.message == WM_PAINT) {
                dispatchMessage(m);
                continue;
            }
            if (m.input) out.push_back(m);
        }
        return out;
    }

    WindowHandle handle = 0;
    HWND hwnd = nullptr;
};
}  // namespace

TEST_F(Win32Window, KeyboardMessagesArriveAsTheyCame) {
    input();
    PostMessageW(hwnd, WM_KEYDOWN, VK_F1, 0x003B0001);
    PostMessageW(hwnd, WM_CHAR, 0x00E1, 1);    // á: byte 0xE1
    PostMessageW(hwnd, WM_CHAR, 0x20AC, 1);    // the euro sign: byte 0x80
    PostMessageW(hwnd, WM_CHAR, 0x4E2D, 1);    // no byte in the code page: dropped
    PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, 0x203E0001);
    PostMessageW(hwnd, WM_KEYUP, VK_F1, 0xC03B0001);
    struct Expected {
        std::uint32_t message;
        WParam wParam;
    } expected[] = {{WM_KEYDOWN, VK_F1}, {WM_CHAR, 0xE1}, {WM_CHAR, 0x80}, {WM_SYSKEYDOWN, VK_F4}, {WM_KEYUP, VK_F1}};
    std::vector<Message> got = input();
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].window, handle) << i;
        EXPECT_EQ(got[i].message, expected[i].message) << i;
        EXPECT_EQ(got[i].wParam, expected[i].wParam) << i;
    }
    // Alt+F4 is the core's to handle: the window is still there.
    EXPECT_TRUE(isWindow(handle));
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(Win32Window, TitleCloseItemAndClipboardInTheWideForms) {
    wchar_t title[32] = L"";
    GetWindowTextW(hwnd, title, 32);
    EXPECT_STREQ(title, L"A\u00E7\u00E3o");
    setWindowTitle(handle, "Sa\xED\x64\x61 \x80");
    GetWindowTextW(hwnd, title, 32);
    EXPECT_STREQ(title, L"Sa\u00EDda \u20AC");

    HMENU menu = GetSystemMenu(hwnd, FALSE);
    EXPECT_TRUE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    enableCloseItem(handle);
    EXPECT_FALSE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);

    ASSERT_TRUE(setClipboardText("Jo\xE3o \x93" "aspas\x94"));
    std::string back;
    ASSERT_TRUE(getClipboardText(back));
    EXPECT_EQ(back, "Jo\xE3o \x93" "aspas\x94");
}
