#include <gtest/gtest.h>

#include "formats/codepage.h"
#include "platform/headless/keyscript.h"
#include "platform/types.h"

using namespace platform;
using namespace formats;

TEST(KeyCombo, NamesAndModifiers) {
    struct Case {
        const char* combo;
        int vk;
        int character;
        std::uint8_t mods;
    } cases[] = {
        {"Enter", VK_RETURN, 13, 0},
        {"Ctrl+Enter", VK_RETURN, 13, MOD_CONTROL_DOWN},
        {"Esc", VK_ESCAPE, 27, 0},
        {"Shift+Tab", VK_TAB, 9, MOD_SHIFT_DOWN},
        {"F1", VK_F1, -1, 0},
        {"Ctrl+Shift+F11", VK_F11, -1, MOD_CONTROL_DOWN | MOD_SHIFT_DOWN},
        {"Shift+Ctrl+F11", VK_F11, -1, MOD_CONTROL_DOWN | MOD_SHIFT_DOWN},
        {"q", 'Q', 'q', 0},
        {"Q", 'Q', 'Q', MOD_SHIFT_DOWN},
        {"Shift+q", 'Q', 'Q', MOD_SHIFT_DOWN},
        {"Ctrl+a", 'A', 1, MOD_CONTROL_DOWN},
        {"Alt+a", 'A', -1, MOD_MENU_DOWN},
        {"Ctrl+Alt+q", 'Q', -1, MOD_CONTROL_DOWN | MOD_MENU_DOWN},
        {"7", '7', '7', 0},
        {",", VK_OEM_COMMA, ',', 0},
        {"?", VK_OEM_2, '?', MOD_SHIFT_DOWN},
        {"+", VK_OEM_PLUS, '+', MOD_SHIFT_DOWN},
        {"Ctrl++", VK_OEM_PLUS, -1, MOD_CONTROL_DOWN | MOD_SHIFT_DOWN},
        {"Space", VK_SPACE, ' ', 0},
        {"Ctrl+\\", VK_OEM_5, 28, MOD_CONTROL_DOWN},
        {"PageDown", VK_NEXT, -1, 0},
        {"Alt+F4", VK_F4, -1, MOD_MENU_DOWN},
        {"\xC3\xA1", 0, 0xE1, 0},   // á arrives as a character only
    };
    for (const Case& c : cases) {
        KeyStroke k;
        ASSERT_TRUE(parseKeyCombo(c.combo, k)) << c.combo;
        EXPECT_EQ(k.virtualKey, c.vk) << c.combo;
        EXPECT_EQ(k.character, c.character) << c.combo;
        EXPECT_EQ(k.modifiers, c.mods) << c.combo;
    }
    KeyStroke k;
    for (const char* bad : {"F13", "F0", "Hyper+a", "Foo", "", "Ctrl+"}) EXPECT_FALSE(parseKeyCombo(bad, k)) << bad;
}

TEST(KeyScript, EntriesDelaysAndErrors) {
    std::vector<ScriptEntry> entries;
    std::string error;
    ASSERT_TRUE(parseKeyScript("# comment\ntype ab\nwait 300\nkey F1\nchord f d\nkey Enter\n", entries, error)) << error;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].delayMs, -1);
    EXPECT_EQ(entries[1].keys[0].character, 'b');
    EXPECT_EQ(entries[2].delayMs, 300);
    EXPECT_EQ(entries[2].keys[0].virtualKey, VK_F1);
    EXPECT_TRUE(entries[3].chord);
    EXPECT_EQ(entries[3].keys.size(), 2u);
    EXPECT_EQ(entries[4].delayMs, -1);

    entries.clear();
    EXPECT_FALSE(parseKeyScript("type x\n\nkey Ctrl+Foo\n", entries, error));
    EXPECT_EQ(error, "line 3: unknown key 'Ctrl+Foo'");
    EXPECT_FALSE(parseKeyScript("wait soon\n", entries, error));
    EXPECT_EQ(error.rfind("line 1:", 0), 0u);
    EXPECT_FALSE(parseKeyScript("press a\n", entries, error));
}

TEST(CodePage, RoundTripsEveryByte) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = cp1252ToUtf8(one);
        EXPECT_TRUE(isValidUtf8(utf8)) << b;
        EXPECT_EQ(utf8ToCp1252(utf8), one) << b;
    }
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");        // euro sign
    EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD"), "?");           // no code in 1252
    EXPECT_EQ(utf8ToCp1252("a\xC3"), "a?");                 // cut sequence
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));                  // overlong
}
