#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "formats/riff.h"
#include "console/appearance.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "speech/input.h"
#include "sound/sound.h"
#include "support/world.h"

using namespace console;
using namespace kalimo::testing;
namespace hl = platform::headless;

namespace {
std::vector<int> queued() {
    pumpMessages();
    return std::vector<int>(keyQueue.bytes, keyQueue.bytes + keyQueue.count);
}

std::vector<int> keysOf(const std::string& combo) {
    keyQueue.count = 0;
    hl::pressCombo(combo);
    return queued();
}

platform::KeyStroke key(int vk, std::uint8_t mods = 0) {
    platform::KeyStroke k;
    k.virtualKey = vk;
    k.modifiers = mods;
    return k;
}
}  // namespace

class KeyboardTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        openConsole();
    }
};

TEST_F(KeyboardTest, KeysGiveTheirCodes) {
    struct Case {
        const char* combo;
        std::vector<int> bytes;
    } cases[] = {
        {"a", {'a'}},
        {"Shift+a", {'A'}},
        {"Enter", {13}},
        {"Ctrl+Enter", {10}},
        {"Backspace", {8}},
        {"Ctrl+Backspace", {127}},
        {"Ctrl+c", {3}},
        {"Esc", {27}},
        {"Tab", {9}},
        {"Shift+Tab", {9}},
        {"F1", {0, 59}},
        {"Ctrl+F1", {0, 94}},
        {"F12", {0, 70}},
        {"Ctrl+F9", {0, 102}},
        {"Up", {0, 72}},
        {"Shift+Up", {0, 72}},
        {"Ctrl+Left", {0, 115}},
        {"Home", {0, 71}},
        {"Ctrl+End", {0, 117}},
        {"PageUp", {0, 73}},
        {"Ctrl+PageUp", {0, 132}},
        {"Insert", {0, 82}},
        {"Shift+Insert", {0, 254}},
        {"Ctrl+Insert", {0, 255}},
        {"Delete", {0, 83}},
        {"Ctrl+Delete", {0, 83}},
        {"Alt+Left", {0, 75}},   // passes the system-key filter
        {"Alt+Right", {0, 77}},
        {"F10", {}},             // a system key: the system takes it while breakCheck is set
        {"Alt+a", {}},
        {"Ctrl+Alt+q", {0, 16}},   // how AltGr arrives, with a layout that gives no character
        {"\xC3\xA9", {0xE9}},      // an accented letter from a dead key
    };
    for (const Case& c : cases) EXPECT_EQ(keysOf(c.combo), c.bytes) << c.combo;

    breakCheck = false;
    EXPECT_EQ(keysOf("Alt+a"), (std::vector<int>{0, 30}));
    EXPECT_EQ(keysOf("Alt+z"), (std::vector<int>{0, 44}));
    EXPECT_EQ(keysOf("Alt+0"), (std::vector<int>{0, 129}));
    EXPECT_EQ(keysOf("Alt+9"), (std::vector<int>{0, 128}));
    EXPECT_EQ(keysOf("Alt+F1"), (std::vector<int>{0, 59}));
    EXPECT_EQ(keysOf("Break"), (std::vector<int>{}));   // no longer ends the program
}

TEST_F(KeyboardTest, AltGrGivesTheAltCodeAndTheLayoutsCharacter) {
    platform::KeyStroke altGrQ = key('Q', platform::MOD_CONTROL_DOWN | platform::MOD_MENU_DOWN);
    altGrQ.character = '@';
    hl::press(altGrQ);
    EXPECT_EQ(queued(), (std::vector<int>{0, 16, '@'}));
}

TEST_F(KeyboardTest, KeysBeyondAFullQueueWaitInOrderUntilThereIsRoom) {
    std::string pasted;
    for (int i = 0; i < 10000; ++i) pasted += static_cast<char>('a' + i % 26);
    hl::typeText(pasted);
    EXPECT_EQ(queued().size(), 64u);   // the queue keeps its size
    std::string read;
    while (keyQueue.count > 0) read += static_cast<char>(getKey());
    EXPECT_EQ(read.size(), pasted.size());
    EXPECT_TRUE(read == pasted) << "in their order";

    // A two-byte code needs room for both: at 63 it waits, and what follows it too.
    std::fill(keyQueue.bytes, keyQueue.bytes + 63, 'q');
    keyQueue.count = 63;
    hl::pressCombo("F2");
    hl::typeText("x");
    EXPECT_EQ(queued().size(), 63u);
    getKey();
    std::vector<int> bytes = queued();
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[62], 0);
    EXPECT_EQ(bytes[63], 60);
    getKey();
    EXPECT_EQ(queued().back(), 'x');
}

// Whatever empties the queue on purpose empties what waits behind it too: a long
// paste must not answer the questions that come after.
TEST_F(KeyboardTest, EmptyingTheQueueEmptiesWhatWaitsBehindIt) {
    struct Case {
        const char* what;
        void (*empty)();
    } cases[] = {{"flushKeys", speech::flushKeys}, {"speakBeep", sound::speakBeep}};
    for (const Case& c : cases) {
        hl::typeText(std::string(500, 'p'));
        c.empty();
        hl::typeText("k");
        EXPECT_EQ(getKey(), 'k') << c.what;
        EXPECT_EQ(keyQueue.count, 0) << c.what;
    }
    hl::typeText(std::string(500, 'p'));
    EXPECT_EQ(exitCodeOf([] { closeConsole(); }), 0);
    platform::Message m;
    EXPECT_FALSE(platform::peekMessage(m, 0, false) && m.message == platform::WM_CHAR);
}

// Ctrl pressed and released alone silences at once and queues nothing; Ctrl with
// another key is that key's, and leaves the sound alone.
TEST_F(KeyboardTest, CtrlAloneSilencesSpeechWithoutAKey) {
    std::vector<std::uint8_t> image(formats::wavHeaderSize + 11025 * 2, 128);   // two seconds
    formats::buildWavHeader(image.data(), 11025 * 2, 11025, 8, 1);
    using platform::VK_CONTROL, platform::VK_SHIFT, platform::WM_KEYDOWN, platform::WM_KEYUP;
    constexpr std::uint8_t C = platform::MOD_CONTROL_DOWN, S = platform::MOD_SHIFT_DOWN;
    struct Event {
        std::uint32_t message;
        int vk;
        platform::LParam lParam;   // 0x40000001: a held key's repeat
        std::uint8_t state;
    };
    // A key's release: the transition and previous-state bits, whatever the width of the parameter.
    constexpr auto released = static_cast<platform::LParam>(0xC0000001u);
    constexpr Event ctrlDown{WM_KEYDOWN, VK_CONTROL, 1, C}, ctrlUp{WM_KEYUP, VK_CONTROL, released, 0};
    struct Case {
        const char* what;
        std::vector<Event> keys;
        std::uint64_t silencedAfter;
    } cases[] = {
        {"Ctrl alone", {ctrlDown, ctrlUp}, 300},
        {"Ctrl held, repeating", {ctrlDown, {WM_KEYDOWN, VK_CONTROL, 0x40000001, C}, ctrlUp}, 300},
        {"Ctrl with Shift", {ctrlDown, {WM_KEYDOWN, VK_SHIFT, 1, C | S}, {WM_KEYUP, VK_SHIFT, released, C}, ctrlUp},
         2000},
    };
    for (const Case& c : cases) {
        std::uint64_t start = hl::now();
        hl::scheduleAfter(300, [&] {
            for (const Event& e : c.keys) {
                platform::Message m;
                m.window = consoleWindow;
                m.message = e.message;
                m.wParam = static_cast<platform::WParam>(e.vk);
                m.lParam = e.lParam;
                m.keyState = e.state;
                platform::postInputMessage(m);
            }
        });
        sound::playImageAndWait(image.data(), image.size());
        EXPECT_NEAR(static_cast<double>(hl::now() - start), static_cast<double>(c.silencedAfter), 30) << c.what;
        EXPECT_EQ(keyQueue.count, 0) << c.what;
    }
}

TEST_F(KeyboardTest, GetKeyWaitsWithTheCaretShownAndReturnsExtendedCodesInTwoSteps) {
    hl::scheduleAt(300, [] {
        auto caret = hl::caret();
        EXPECT_TRUE(caret.visible);
        hl::pressCombo("F5");
    });
    EXPECT_EQ(getKey(), 0);
    EXPECT_EQ(hl::now(), 300u);
    EXPECT_FALSE(hl::caret().exists);
    EXPECT_EQ(getKey(), 63);   // without waiting
    EXPECT_EQ(hl::now(), 300u);
}

TEST_F(KeyboardTest, WaitingWithNothingScheduledIsADeadlock) {
    EXPECT_EQ(exitCodeOf([] { getKey(); }), hl::deadlockExitCode);
}

TEST_F(KeyboardTest, ScriptedKeysComeWhenTheProgramWaitsOrAtTheirTime) {
    std::vector<platform::ScriptEntry> entries;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("type ab\nwait 500\nkey Esc\n", entries, error));
    hl::loadScript(entries);
    sleepPump(100);
    EXPECT_EQ(keyQueue.count, 0);   // not waiting for a key: nothing typed yet
    EXPECT_EQ(getKey(), 'a');
    EXPECT_EQ(getKey(), 'b');
    std::uint64_t typed = hl::now();
    EXPECT_EQ(getKey(), 27);
    EXPECT_EQ(hl::now(), typed + 500);
    EXPECT_TRUE(hl::scriptFinished());
}

TEST_F(KeyboardTest, SleepPumpAdvancesTheClockThenTakesMessages) {
    hl::scheduleAt(50, [] { hl::pressCombo("z"); });
    sleepPump(200);
    EXPECT_EQ(hl::now(), 200u);
    EXPECT_EQ(queued(), std::vector<int>{'z'});
}

TEST_F(KeyboardTest, ReadConsoleLineEditsWithEchoAndLimits) {
    hl::typeText("ab");
    hl::pressCombo("Backspace");
    hl::pressCombo("F1");   // the 0 is ignored, its code 59 is taken as ';'
    hl::typeText("cd");
    hl::pressCombo("Enter");
    std::uint8_t buffer[16];
    std::uint16_t n = readConsoleLine(buffer, sizeof buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), "a;cd\r\n");
    EXPECT_EQ(shownRow(1), "a;cd");
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorColumn(), 1);

    hl::pressCombo("Backspace");   // at the start: nothing
    hl::typeText("abcdefg");
    hl::pressCombo("Enter");
    std::uint8_t small[6];
    n = readConsoleLine(small, sizeof small);   // capacity - 2 characters
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), n), "abcd\r\n");
    EXPECT_EQ(shownRow(2), "abcd");

    hl::typeText("x");
    hl::pressCombo("Enter");
    std::uint8_t one[1] = {0x55};
    EXPECT_EQ(readConsoleLine(one, 1), 1);   // never writes past a tiny buffer
    EXPECT_EQ(one[0], 13);
}

TEST_F(KeyboardTest, StandardStreamsAreTheConsole) {
    std::cout << "Resposta: " << 42;
    EXPECT_EQ(shownRow(1), "Resposta: 42");   // shown at once, without a flush
    hl::typeText("sim");
    hl::pressCombo("Enter");
    std::string word;
    std::getline(std::cin, word);
    EXPECT_EQ(word, "sim");
    EXPECT_EQ(shownRow(1), "Resposta: 42sim");
    std::cout << std::string(300, 'w');   // more than the buffer: all of it arrives
    EXPECT_EQ(shownRow(2), std::string(80, 'w'));
    EXPECT_EQ(shownRow(5), std::string(60, 'w'));
}

TEST_F(KeyboardTest, ToneImageIsASquareWaveWithACanonicalHeader) {
    startTone(1000);
    ASSERT_EQ(hl::soundLoops().size(), 1u);
    const auto& image = hl::soundLoops()[0].image;
    ASSERT_GE(image.size(), 44u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
    auto u32 = [&](int at) { return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24; };
    std::uint32_t length = u32(40);
    EXPECT_EQ(image.size(), 44 + length);
    EXPECT_EQ(u32(4), length + 36);
    EXPECT_EQ(u32(24), 11025u);
    // Period 11 samples, half 5: 96 for samples 0..4, 160 for 5..10, then the next period.
    EXPECT_EQ(image[44], 96);
    EXPECT_EQ(image[48], 96);
    EXPECT_EQ(image[49], 160);
    EXPECT_EQ(image[54], 160);
    EXPECT_EQ(image[55], 96);   // the next period (starts at 11025 / 1000 = 11)
    EXPECT_EQ(image.back(), 128);
    // The last start that fits: 44 + j*11025/1000 <= 11025 - 11, the first that fails gives the length.
    int j = 0;
    while (44 + (j * 11025) / 1000 <= 11025 - 11) ++j;
    EXPECT_EQ(length, static_cast<std::uint32_t>((j * 11025) / 1000));
    stopTone();
    EXPECT_FALSE(hl::soundLoops().back().started);
}

class BrailleTest : public KeyboardTest {
protected:
    void chord(std::initializer_list<int> downs, std::initializer_list<int> ups) {
        for (int vk : downs) hl::keyDown(key(vk));
        for (int vk : ups) hl::keyUp(key(vk));
        pumpMessages();
    }
    std::string typed() {
        std::string s(keyQueue.bytes, keyQueue.bytes + keyQueue.count);
        keyQueue.count = 0;
        return s;
    }
};

TEST_F(BrailleTest, ModeOneChords) {
    setBrailleMode(1);
    chord({'F', 'D'}, {'F', 'D'});
    chord({'D', 'F'}, {'F', 'D'});
    chord({'F', platform::VK_SPACE}, {platform::VK_SPACE, 'F'});   // space + a = Ctrl+A
    chord({'Q'}, {'Q'});                                           // not a dot key: a blank
    chord({'F', 'S', 'J', 'K'}, {'K', 'J', 'S', 'F'});              // dots 1 3 4 5 = n
    chord({'S', 'J', 'K', 'L'}, {'S', 'J', 'K', 'L'});              // the number sign is plain # here
    EXPECT_EQ(typed(), "bb\x01 n#");
    hl::typeText("x y");   // their characters are dropped; each release is a chord of no dots: a blank
    hl::typeText("7");
    pumpMessages();
    EXPECT_EQ(typed(), "   7");
}

TEST_F(BrailleTest, ModeTwoSigns) {
    setBrailleMode(2);
    auto number = [&] { chord({'S', 'J', 'K', 'L'}, {'S', 'J', 'K', 'L'}); };
    auto capital = [&] { chord({'J', 'L'}, {'J', 'L'}); };
    auto a = [&] { chord({'F'}, {'F'}); };
    auto b = [&] { chord({'F', 'D'}, {'F', 'D'}); };
    number();
    a();
    b();
    chord({'F', 'J'}, {'F', 'J'});   // c -> 3
    chord({'K'}, {'K'});             // ~ ends the digits
    a();
    EXPECT_EQ(typed(), "123~a");
    capital();
    a();
    b();
    EXPECT_EQ(typed(), "Ab");
    capital();
    capital();
    a();
    b();
    EXPECT_EQ(typed(), "AB");   // caps lock stays on
    chord({platform::VK_SPACE}, {platform::VK_SPACE});
    a();
    EXPECT_EQ(typed(), " a");   // the space bar ended it
    capital();
    capital();
    hl::keyUp(key(platform::VK_RETURN));   // a key that is neither a letter nor the space bar
    pumpMessages();
    a();
    EXPECT_EQ(typed(), "a");
}

TEST_F(BrailleTest, SwitchingModesSoundsTheirTones) {
    auto frequencies = [] {
        std::vector<int> f;
        for (const auto& e : hl::soundLoops())
            if (e.started) {
                // The first half-period of 96s tells the frequency: period = 11025 / f.
                int run = 0;
                while (e.image[44 + run] == 96) ++run;
                f.push_back(run);
            }
        return f;
    };
    setBrailleMode(2);
    std::uint64_t t0 = hl::now();
    EXPECT_EQ(t0, 400u);   // two tones of 200 ms
    hl::pressCombo("Ctrl+Alt+F11");   // from mode 2 to mode 1
    pumpMessages();
    EXPECT_EQ(brailleMode(), 1);
    hl::pressCombo("Ctrl+Shift+F12");   // the binding that reaches us on a desktop
    pumpMessages();
    EXPECT_EQ(brailleMode(), 0);
    // 800, 400 | 800, 1600 | 100 Hz: half periods (11025 / f / 2) of 6, 13 | 6, 3 | 55 samples
    EXPECT_EQ(frequencies(), (std::vector<int>{6, 13, 6, 3, 55}));
    EXPECT_EQ(hl::now(), 1000u);
    hl::pressCombo("Ctrl+Shift+F11");
    pumpMessages();
    EXPECT_EQ(brailleMode(), 1);
}

TEST_F(BrailleTest, ModeThreeBecomesModeOne) {
    setBrailleMode(3);
    EXPECT_EQ(brailleMode(), 1);
}
