// The spoken line editor and the key readers, end to end: keys arrive one by one
// while the editor waits, and the test reads back the text, the end code, the screen,
// the clipboard and the sounds.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "diphone/synthesizer.h"
#include "platform/platform.h"
#include "speech/control.h"
#include "speech/input.h"
#include "sound/state.h"
#include "spoken_fixture.h"

using namespace kalimo::testing;
namespace hl = platform::headless;
using Names = std::vector<std::string>;

namespace {

class LineEditor : public SpokenTest {
protected:
    struct Result {
        std::uint8_t code = 0;
        std::string text;
    };
    // Edits `initial` at (column, row) with the keys of a key script.
    Result edit(const std::string& keys, const std::string& initial = "", int maximum = 255, int column = 1,
                int row = 1) {
        script(keys);
        Result r;
        r.text = initial;
        r.code = speech::editLineAt(r.text, column, row, maximum);
        return r;
    }
};

}  // namespace

TEST_F(LineEditor, AFullFieldRefusesMoreAndInsertingPushesTheLastCharacterOff) {
    std::string full;
    for (int i = 0; i < 255; ++i) full += static_cast<char>('a' + i % 26);
    // 255 characters, one more (refused), then one typed at the start.
    Result r = edit("type " + full + "\ntype X\nkey Home\ntype Z\nkey Enter\n");
    EXPECT_EQ(r.code, 13);
    ASSERT_EQ(r.text.size(), 255u);
    EXPECT_EQ(r.text, "Z" + full.substr(0, 254));
    // Each typed character is echoed; the refused one beeps instead.
    Names heard = played();
    ASSERT_EQ(heard.size(), 257u);
    EXPECT_EQ(heard[254], "_" + std::to_string(static_cast<int>(full[254])));
    EXPECT_EQ(heard[255], "beep");
    EXPECT_EQ(heard[256], "_90");
    // The edit ends showing the start of the field, as much as fits before column 79.
    EXPECT_EQ(gridRow(1), r.text.substr(0, 78));
}

TEST_F(LineEditor, TheViewScrollsToKeepTheCursorOnScreen) {
    // At column 70 the field has 9 columns.
    whenResting([this] {
        EXPECT_EQ(gridRow(3).substr(69), "defghijkl");
        EXPECT_EQ(console::cursorColumn(), 79);
        script("key Home\n");
        whenResting([this] {
            EXPECT_EQ(gridRow(3).substr(69), "abcdefghi");
            EXPECT_EQ(console::cursorColumn(), 70);
            script("key End\nkey Enter\n");
        });
    });
    Result r = edit("type abcdefghijkl\n", "", 20, 70, 3);
    EXPECT_EQ(r.text, "abcdefghijkl");
    EXPECT_EQ(gridRow(3).substr(69), "abcdefghi");   // the end shows the start again
    EXPECT_EQ(console::cursorColumn(), 70);
}

TEST_F(LineEditor, EndCodes) {
    console::breakCheck = false;   // so Alt with a function key reaches the console
    struct Case {
        const char* keys;
        std::uint8_t code;
        std::string text;
        int beeps;
    } cases[] = {
        {"type ab\nkey Enter\n", 13, "ab", 0},
        {"type ab\nkey Esc\n", 27, "ab", 0},
        {"type ab\nkey Tab\n", 9, "ab", 0},
        {"type ab\nkey Ctrl+Enter\n", 10, "ab", 0},
        {"key Alt+F1\n", 104, "", 0},
        {"key Ctrl+F9\n", 102, "", 0},
        {"key Up\n", 72, "", 0},
        {"key F2\n", 60, "", 0},
        {"key Insert\n", 82, "", 0},
        {"key Alt+A\n", 30, "", 0},
        {"key Alt+5\ntype c\nkey Enter\n", 13, "c", 0},   // Alt with a digit means nothing
        // Ctrl+Alt+F9 opens the screen review; Ctrl+Alt with a function key never reaches
        // a program here, so Ctrl+Shift+F9 is its twin. Each review: a beep in, two out.
        {"key Ctrl+Alt+F9\nkey Esc\nkey Ctrl+Shift+F9\nkey Esc\ntype c\nkey Enter\n", 13, "c", 6},
        // AltGr sends Alt+Q (or W, E) ahead of its character; the character is typed.
        {"key Ctrl+Alt+Q\ntype @\nkey Ctrl+Alt+W\ntype |\nkey Ctrl+Alt+E\ntype \xE2\x82\xAC\nkey Enter\n", 13,
         cp("@|€"), 0},
    };
    for (const Case& c : cases) {
        clearPlayed();
        Result r = edit(c.keys);
        EXPECT_EQ(r.code, c.code) << c.keys;
        EXPECT_EQ(r.text, c.text) << c.keys;
        EXPECT_EQ(count("beep"), c.beeps) << c.keys;
    }
}

TEST_F(LineEditor, MovingAndChangingTheField) {
    // '|' is typed after the keys, to show where the cursor was.
    struct Case {
        const char* what;
        std::string initial, keys, text;
        Names heard;   // before the marker's own echo
        int maximum = 255;
    } cases[] = {
        {"Left at the start", "abc", "key Left\n", "|abc", {"beep"}},
        {"Right reads and moves", "abc", "key Right\nkey Right\n", "ab|c", {"_97", "_98"}},
        {"End after the text", "ab  c  ", "key End\n", "ab  c|", {}},
        {"Right beyond the field", "ab", "key End\nkey Right\nkey Right\nkey Right\nkey Right\n", "ab",
         {"_32", "_32", "_32", "beep", "beep"}, 5},   // and the marker is refused too
        {"Backspace at the start", "abc", "key Backspace\n", "|abc", {"beep"}},
        {"Backspace deletes with its announcement", "abc", "key End\nkey Backspace\n", "ab|", {"_DEL", "_99"}},
        {"Delete", "abc", "key Right\nkey Delete\n", "a|c", {"_97", "_DEL", "_98"}},
        {"Ctrl+D blanks to the end", "abcdef", "key Right\nkey Right\nkey Ctrl+D\n", "ab|", {"_97", "_98", "_APFCPO"}},
        {"Ctrl+S deletes before the cursor", "abcdef", "key Right\nkey Right\nkey Ctrl+S\n", "|cdef",
         {"_97", "_98", "_APICPO"}},
        {"Ctrl+Y blanks the field", "abcdef", "key End\nkey Ctrl+Y\n", "|", {"_CPOAPA"}},
        {"Ctrl+U brings back the start", "abc", "type xy\nkey Ctrl+U\n", "|abc",
         {"_120", "_121", "beep", "beep", "beep"}},
        {"Alt+Right names a letter", "a1", "key Alt+Right\nkey Alt+Right\n", "a1|", {"_FON97", "_49"}},
        {"Ctrl+Right and Ctrl+Left", "abc 123 de,f", "key Ctrl+Right\nkey Ctrl+Right\nkey Ctrl+Left\n",
         "abc |123 de,f", {"click", "click", "click"}},
        {"Ctrl+Right past the last word", "abc de", "key Ctrl+Right\nkey Ctrl+Right\n", "abc de|", {"click", "beep"}},
        {"Ctrl+Left before the first word", "  abc", "key Ctrl+Right\nkey Ctrl+Left\n", "|  abc", {"click", "beep"}},
        {"digits and letters are separate words", "12ab", "key Ctrl+Right\n", "12|ab", {"click"}},
        {"Ctrl+Backspace inside a word", "abc def ghi", "key Ctrl+Right\nkey Right\nkey Ctrl+Backspace\n",
         "abc |ghi", {"click", "_100", "click", "click", "click", "_DEL", "_100", "_101", "_102", "_32"}},
    };
    for (const Case& c : cases) {
        clearPlayed();
        Result r = edit(c.keys + "type |\nkey Enter\n", c.initial, c.maximum);
        Names heard = played();
        if (!heard.empty() && heard.back() == "_124") heard.pop_back();
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

TEST_F(LineEditor, F1ReadsTheFieldPieceByPiece) {
    // A word, the number 12, the letter x and a comma; then nothing is left.
    Result r = edit("key F1\nkey F1\nkey F1\nkey F1\nkey F1\ntype !\nkey Enter\n", "casa 12 x,");
    EXPECT_EQ(names(), (Names{"_doze", "_120", "_44", "beep", "_33"}));
    EXPECT_EQ(r.text, "casa 12 x,!");   // the beep left the cursor after the comma

    struct Case {
        const char* field;
        Names heard;
    } cases[] = {
        {"BRT", {"_66", "_82", "_84"}},   // only consonants: spelled
        {"brt", {"_98", "_114", "_116"}},
        {"BRA", {}},                      // a vowel: spoken as a word
        {"BYT", {}},                      // Y and W are not in the set
        {"BWT", {}},
        {"-5", {"_MENOS", "_cinco"}},     // a minus sign before digits: a negative number
    };
    for (const Case& c : cases) {
        clearPlayed();
        edit("key F1\nkey Enter\n", c.field);
        EXPECT_EQ(names(), c.heard) << c.field;
    }
}

TEST_F(LineEditor, ShiftSelectsCopiesAndDeletes) {
    // Shift+Right three times from position 2 selects "bcd", shown on grey.
    whenResting([this] {
        EXPECT_EQ(console::screenAttrAt(1, 1), 0x0F);
        for (int column = 2; column <= 4; ++column) EXPECT_EQ(console::screenAttrAt(column, 1), 0x8F) << column;
        EXPECT_EQ(console::screenAttrAt(5, 1), 0x0F);
        EXPECT_EQ(console::currentAttribute, 0x0F);
        clearPlayed();
        script("key Ctrl+C\nkey Shift+Delete\nkey Enter\n");
    });
    Result r = edit("key Right\nkey Shift+Right\nkey Shift+Right\nkey Shift+Right\n", "abcdefgh");
    EXPECT_EQ(hl::clipboard(), "bcd");
    EXPECT_EQ(r.text, "aefgh");
    EXPECT_EQ(played(), (Names{"_DEL", "_98", "_99", "_100"}));
    for (int column = 1; column <= 8; ++column) EXPECT_EQ(console::screenAttrAt(column, 1), 0x0F) << column;

    // A Delete without Shift drops the selection and deletes one character.
    clearPlayed();
    r = edit("key Right\nkey Shift+Right\nkey Shift+Right\nkey Delete\nkey Enter\n", "abcdefgh");
    EXPECT_EQ(r.text, "abcefgh");
    EXPECT_EQ(played(), (Names{"_97", "_98", "_99", "_DEL", "_100"}));

    // A selection made leftwards holds the same characters.
    edit("key End\nkey Shift+Left\nkey Shift+Left\nkey Ctrl+Insert\nkey Enter\n", "abcdefgh");
    EXPECT_EQ(hl::clipboard(), "gh");
}

TEST_F(LineEditor, CopyWithoutASelectionTakesTheTextAndALineEnd) {
    edit("key Ctrl+C\nkey Enter\n", "abc");
    EXPECT_EQ(hl::clipboard(), "abc\r\n");
    edit("key Ctrl+C\nkey Enter\n", "abcde", 5);   // full to the last position
    EXPECT_EQ(hl::clipboard(), "abcde\r\n");
    edit("key Ctrl+C\nkey Enter\n", "");
    EXPECT_EQ(hl::clipboard(), "\r\n");
}

TEST_F(LineEditor, Paste) {
    struct Case {
        const char* what;
        std::string clipboard, initial, keys, text;
        int clicks;
        int maximum = 255;
    } cases[] = {
        {"as the first key", "xyz\r\nmore", "old", "key Ctrl+V\n", "xyz", 2},
        {"later", "xyz\r\nmore", "old", "key End\nkey Ctrl+V\n", "oldxyz", 0},
        {"Shift+Insert", "xyz", "old", "key End\nkey Shift+Insert\n", "oldxyz", 0},
        {"over a selection", "XY Z", "abcdef", "key Right\nkey Shift+Right\nkey Shift+Right\nkey Ctrl+V\n",
         "aXY Zdef", 0},
        {"over a selection made leftwards", "XY", "abcdef",
         "key End\nkey Left\nkey Shift+Left\nkey Shift+Left\nkey Shift+Insert\n", "abcXYf", 0},
        {"a line feed ends it", "ab\ncd", "", "key Ctrl+V\n", "ab", 2},
        {"control characters become blanks", "a\tb", "", "key Ctrl+V\n", "a b", 2},
        {"cut to the field", "0123456789", "ab", "key End\nkey Ctrl+V\n", "ab012", 0, 5},
    };
    for (const Case& c : cases) {
        platform::setClipboardText(c.clipboard);
        clearPlayed();
        Result r = edit(c.keys + "key Enter\n", c.initial, c.maximum);
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(count("click"), c.clicks) << c.what;
    }

    // The pasted text is shown selected; the cursor stays where it began.
    platform::setClipboardText("xyz");
    whenResting([this] {
        for (int column = 3; column <= 5; ++column) EXPECT_EQ(console::screenAttrAt(column, 1) >> 4, 8) << column;
        EXPECT_EQ(console::cursorColumn(), 3);
        script("type -\nkey Enter\n");
    });
    Result r = edit("key End\nkey Ctrl+V\n", "ab");
    EXPECT_EQ(r.text, "ab-xyz");

    // A clipboard that cannot be opened pastes nothing.
    hl::setClipboardAvailable(false);
    r = edit("key End\nkey Ctrl+V\nkey Enter\n", "ab");
    EXPECT_EQ(r.text, "ab");
}

TEST_F(LineEditor, EchoTurnsOffAndOnWithF4) {
    Result r = edit("type a\nkey F4\ntype b\nkey F4\ntype c\nkey Enter\n");
    EXPECT_EQ(r.text, "abc");
    EXPECT_EQ(played(), (Names{"_97", "_FALDLG", "_FALACI", "_99"}));
    EXPECT_TRUE(sound::state().echoTyped);
}

TEST_F(LineEditor, CtrlF4ChangesTheSpeedAndRestartsSpeech) {
    std::ofstream(dir + "/KALIMO.INI", std::ios::app) << "INTERPAL2=222\nINTERPAL3=333\n";
    speech::speechInit(3, "");
    ASSERT_EQ(diphone::speedSettings().wordPause, 333);

    Result r = edit("key Ctrl+F4\nkey Esc\ntype a\nkey Enter\n");
    EXPECT_EQ(diphone::speedSettings().wordPause, 333);   // Esc changes nothing
    EXPECT_EQ(r.text, "a");                              // and the edit goes on

    clearPlayed();
    r = edit("key Ctrl+F4\ntype 2\ntype b\nkey Enter\n");
    EXPECT_EQ(diphone::speedSettings().wordPause, 222);
    EXPECT_EQ(r.text, "b");
    EXPECT_EQ(played(), (Names{"_VELOC", "_50", "_98"}));
}

TEST_F(LineEditor, ReadingTheWholeFieldThePositionAndTones) {
    Result r = edit("key Right\nkey Right\nkey Ctrl+K\nkey Ctrl+F1\nkey Enter\n", "a!  ,");
    EXPECT_EQ(r.text, "a!  ,");
    // Ctrl+K says the position; Ctrl+F1 the whole field (only its marks sound here).
    EXPECT_EQ(names(), (Names{"_97", "_33", "_tres", "_33", "_44"}));

    // Ctrl+backslash: the field as telephone tones.
    clearPlayed();
    whenResting([this] {
        platform::postMessage(console::consoleWindow, platform::WM_CHAR, 28, 0);
        whenResting([this] { script("key Enter\n"); });
    });
    edit("", "1#5");
    EXPECT_EQ(played(), (Names{"dtmf_1", "dtmf_#", "dtmf_5"}));
}

TEST_F(LineEditor, F12OpensTheWordUnderTheCursor) {
    std::ofstream(dir + "/KALIMO.INI", std::ios::app) << "[KALIMO]\nPROG.HTM=navegador\n";
    struct Case {
        std::string field, keys;
        std::string opened;   // empty: refused
    } cases[] = {
        {"veja \"www.site.com.br\".", "key Ctrl+Right\nkey Right\nkey Right\n", "www.site.com.br"},
        {"(www.x.org).", "key End\n", "www.x.org)"},   // closing brackets stay
        {"www.a.com", "", "www.a.com"},
        {"ab  www.a.com", "key Right\nkey Right\nkey Right\n", ""},   // between blanks
        {"*-.", "", ""},                                              // only marks
    };
    for (const Case& c : cases) {
        platform::clearLaunches();
        clearPlayed();
        edit(c.keys + "key F12\nkey Enter\n", c.field);
        if (c.opened.empty()) {
            EXPECT_TRUE(platform::launches().empty()) << c.field;
            EXPECT_EQ(count("beep"), 1) << c.field;
            continue;
        }
        ASSERT_EQ(platform::launches().size(), 1u) << c.field;
        EXPECT_EQ(platform::launches()[0].file, "navegador") << c.field;
        EXPECT_EQ(platform::launches()[0].parameters, c.opened) << c.field;
    }
}

TEST_F(LineEditor, ReadLineSpokenBlanksOnEscAndEndsTheLine) {
    std::cout << "Nome: " << std::flush;
    script("type abc  \nkey Esc\n");
    std::string text = "ignored";
    speech::readLineSpoken(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(gridRow(1), "Nome:");
    EXPECT_EQ(console::cursorRow(), 2);
    EXPECT_EQ(console::cursorColumn(), 1);

    std::cout << "Nome: " << std::flush;
    script("type  abc  \nkey Enter\n");
    speech::readLineSpoken(text);
    EXPECT_EQ(text, " abc");
    EXPECT_EQ(gridRow(2), "Nome:  abc");
    EXPECT_EQ(console::cursorRow(), 3);
    EXPECT_EQ(console::cursorColumn(), 1);
}

TEST_F(LineEditor, ReadKeyEcho) {
    struct Case {
        const char* keys;
        std::uint8_t key, extended;
        std::string shown;
        Names heard;
    } cases[] = {
        {"type q\n", 'q', 32, "q", {"_113"}},
        {"key Enter\n", 13, 32, "", {}},
        {"key F1\n", 0, 59, "", {}},
        {"key Ctrl+Alt+Q\ntype @\n", '@', 16, "@", {"_64"}},
    };
    int row = 1;
    for (const Case& c : cases) {
        clearPlayed();
        console::moveCursor(1, row);
        script(c.keys);
        std::uint8_t key = 1, extended = 1;
        speech::readKeyEcho(key, extended);
        EXPECT_EQ(key, c.key) << c.keys;
        EXPECT_EQ(extended, c.extended) << c.keys;
        EXPECT_EQ(gridRow(row), c.shown) << c.keys;
        EXPECT_EQ(played(), c.heard) << c.keys;
        ++row;
    }

    // F8 says the time and waits for another key.
    clearPlayed();
    script("key F8\ntype s\n");
    std::uint8_t key = 0, extended = 0;
    speech::readKeyEcho(key, extended);
    EXPECT_EQ(key, 's');
    Names heard = played();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.back(), "_115");
    EXPECT_TRUE(std::count(heard.begin(), heard.end(), "_hora") + std::count(heard.begin(), heard.end(), "_horas") > 0)
        << heard.size();
}

TEST_F(LineEditor, ReadKeySpokenLeavesTheExtendedCodeQueued) {
    script("key F5\n");
    EXPECT_EQ(speech::readKeySpoken(), 0);
    EXPECT_TRUE(console::keyAvailable());
    EXPECT_EQ(console::getKey(), 63);
    script("type x\n");
    EXPECT_EQ(speech::readKeySpoken(), 'x');
    // The code still queued silences the 0 at once.
    EXPECT_EQ(played(), (Names{"_120"}));
}
