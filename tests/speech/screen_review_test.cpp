// The screen review end to end: a screen is written, keys arrive while the review
// waits, and the test reads back what was said (the texts handed to the speaker),
// the recordings and signals played, the review position (Ctrl+K says it), the
// console cursor and the clipboard.
#include <string>
#include <vector>

#include "console/screen.h"
#include "speech/screen_review.h"
#include "platform/headless/world.h"
#include "speech/input.h"
#include "speech/spoken_fixture.h"
#include "sound/state.h"

using namespace kalimo::testing;
using Names = std::vector<std::string>;

namespace {

class ScreenReview : public SpokenTest {
protected:
    void SetUp() override {
        SpokenTest::SetUp();
        console::breakCheck = false;   // Ctrl+C is a key of the review, not a break
        sound::state().reviewSpeechObserver = [this](bool spelled, const std::string& text) {
            said.push_back(spelled ? "spell:" + text : text);
        };
    }

    // Writes UTF-8 `text` at (column, row).
    void put(int row, const std::string& text, int column = 1) {
        console::moveCursor(column, row);
        console::writeText(cp(text));
    }

    // Reviews from (column, row) with the keys of a key script, then Esc.
    void review(const std::string& keys, int column, int row) {
        script(keys + "key Esc\n");
        console::moveCursor(column, row);
        clearPlayed();
        said.clear();
        speech::screenReview();
    }

    // What was played between entering and leaving, without the entry and exit beeps
    // and without number words (the position Ctrl+K says).
    Names inside() const {
        Names n;
        for (const std::string& name : names())
            if (!(name.size() > 1 && name[0] == '_' && name[1] >= 'a' && name[1] <= 'z')) n.push_back(name);
        if (n.size() >= 3 && n.front() == "beep" && n[n.size() - 1] == "beep" && n[n.size() - 2] == "beep")
            return Names(n.begin() + 1, n.end() - 2);
        ADD_FAILURE() << "no entry and exit beeps";
        return n;
    }

    Names said;
};

}  // namespace

TEST_F(ScreenReview, EntryAndExitBeepAndTheCursorComesBack) {
    put(1, "alfa beta");
    review("key Down\nkey Down\nkey End\n", 3, 1);
    EXPECT_EQ(names().front(), "beep");
    EXPECT_EQ(console::cursorColumn(), 3);
    EXPECT_EQ(console::cursorRow(), 1);
    EXPECT_EQ(gridRow(1), "alfa beta");   // nothing on the screen changed
    EXPECT_EQ(gridRow(2), "");
}

TEST_F(ScreenReview, TheCursorFollowsTheReviewPosition) {
    put(4, "um dois tres");
    whenResting([this] {
        EXPECT_EQ(console::cursorRow(), 4);
        EXPECT_EQ(console::cursorColumn(), 4);
        script("key Esc\n");
    });
    script("key Ctrl+Right\n");
    console::moveCursor(1, 4);
    speech::screenReview();
}

TEST_F(ScreenReview, ColourFieldRunsOverBlanksAndStopsAtSeparatorsAndColours) {
    // One attribute for the whole row: the colon ends the label's field, blanks do not.
    put(3, "NOME: João    CPF");
    review("type tc\nkey Ctrl+K\n", 7, 3);
    EXPECT_EQ(said, (Names{cp("João"), "spell:CPF", "3 7"}));
    EXPECT_EQ(inside(), (Names{"_67", "_80", "_70", "click"}));

    // Ctrl+F1 is TC; IC reads up to and with the review cell (its whole word), FC
    // from it.
    review("key Ctrl+F1\ntype ic\ntype fc\n", 9, 3);
    EXPECT_EQ(said, (Names{cp("João"), "spell:CPF", cp("João"), cp("ão"), "spell:CPF"}));

    // Tab goes past the field (to the line end when it runs to column 80); Shift+Tab
    // to two before its start.
    review("key Tab\nkey Ctrl+K\nkey Shift+Tab\nkey Ctrl+K\n", 7, 3);
    EXPECT_EQ(said, (Names{"3 18", "3 4"}));

    // On the separator itself the field is empty.
    review("type tc\n", 5, 3);
    EXPECT_EQ(inside(), (Names{"beep"}));

    // Another colour ends the field too.
    console::moveCursor(1, 5);
    console::setForeground(2);
    console::writeText("verde");
    console::setForeground(4);
    console::writeText("azul");
    console::setForeground(7);
    review("type tc\nkey Tab\nkey Ctrl+K\n", 7, 5);
    EXPECT_EQ(said, (Names{"azul", "5 11"}));
}

TEST_F(ScreenReview, F1ReadsTheWordAndMovesPastIt) {
    struct Case {
        std::string row;
        int column;
        Names said;   // with the position afterwards
        Names played;
    } cases[] = {
        // A run of symbols: three of them, however long, and a click for each further
        // group of three; the position goes past the whole run.
        {"a -----b", 2, {"---", "1 8"}, {"_45", "_45", "_45", "click"}},
        {"xyz abc", 1, {"spell:xyz", "1 4"}, {"_120", "_121", "_122"}},
        {"xyzá", 1, {cp("xyzá"), "1 5"}, {}},
        {"   3001.", 1, {"3001", "1 8"}, {}},
        {"+ a", 1, {"+", "1 2"}, {}},
        {"==========", 1, {"===", "1 11"}, {"_61", "_61", "_61", "click", "click", "click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        put(1, std::string(80, ' '));
        put(1, c.row);
        review("key F1\nkey Ctrl+K\n", c.column, 1);
        EXPECT_EQ(said, c.said);
        Names played = inside();
        if (c.played.empty()) {
            for (const std::string& n : played) EXPECT_TRUE(n != "click" && n != "beep") << n;
        } else {
            EXPECT_EQ(played, c.played);
        }
    }
}

TEST_F(ScreenReview, F1AtTheRowEnd) {
    // A word that begins in column 80 is not read by F1; the column goes to the line end.
    put(2, "x", 80);
    review("key F1\nkey Ctrl+K\n", 75, 2);
    EXPECT_EQ(said, (Names{"2 81"}));
    EXPECT_EQ(inside(), (Names{"click"}));
    // A word that ends the row: read, then the click and the line end.
    put(3, "fim", 78);
    review("key F1\nkey Ctrl+K\n", 70, 3);
    EXPECT_EQ(said, (Names{"fim", "3 81"}));
    EXPECT_EQ(inside(), (Names{"click"}));
}

TEST_F(ScreenReview, GoToRowAndColumn) {
    struct Case {
        std::string digits;
        std::string position;
        Names played;
    } cases[] = {
        {"2580", "25 80", {"_50", "_53", "_56", "_48"}},
        {"0512", "5 12", {"_48", "_53", "_49", "_50"}},
        {"3001", "25 1", {"_51", "_48", "_48", "_49", "beep"}},
        {"0000", "1 1", {"_48", "_48", "_48", "_48", "beep", "beep"}},
        {"12x", "7 3", {"_49", "_50", "beep", "beep"}},   // the position stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        review("key F6\ntype " + c.digits + "\nkey Ctrl+K\n", 3, 7);
        EXPECT_EQ(said, (Names{"Entre linha e coluna", c.position}));
        EXPECT_EQ(inside(), c.played);
    }
}

TEST_F(ScreenReview, LeftAndRightReadBetweenCharacters) {
    put(1, std::string(79, '.') + "Z");
    // Right at 80 reads Z, at 81 a blank; 82 is corrected to 80 with a beep.
    review("key Right\nkey Right\nkey Ctrl+K\nkey Left\nkey Ctrl+K\n", 80, 1);
    EXPECT_EQ(inside(), (Names{"_90", "_32", "beep", "_46"}));
    EXPECT_EQ(said, (Names{"1 80", "1 79"}));
    // Left and Backspace at column 1: the beep, and the correction's.
    put(2, "ab");
    review("key Right\nkey Backspace\nkey Left\nkey Ctrl+K\n", 1, 2);
    EXPECT_EQ(inside(), (Names{"_97", "_97", "beep", "beep"}));
    EXPECT_EQ(said, (Names{"2 1"}));
}

TEST_F(ScreenReview, Search) {
    put(2, "casa azul casa verde");
    put(6, "outra casa");
    // Nothing typed yet: Ctrl+F5 finds nothing.
    review("key Ctrl+F5\nkey Ctrl+K\n", 1, 1);
    EXPECT_EQ(inside(), (Names{"beep", "beep"}));
    EXPECT_EQ(said, (Names{"1 1"}));

    // Typed with a correction; the match must start after the review column.
    review("key F5\ntype casx\nkey Backspace\ntype a\nkey Enter\nkey Ctrl+K\nkey Ctrl+F5\nkey Ctrl+K\n", 1, 2);
    EXPECT_EQ(said, (Names{"Qual texto", "2 11", "6 7"}));
    EXPECT_EQ(inside(), (Names{"_99", "_97", "_115", "_120", "_DEL", "_120", "_97", "click", "click"}));
    EXPECT_EQ(sound::state().searchText, "casa");

    // The text outlives the review; the search is exact and case-sensitive.
    review("key Ctrl+F5\nkey Ctrl+F5\nkey Ctrl+K\n", 7, 6);
    EXPECT_EQ(inside(), (Names{"beep", "beep", "beep", "beep"}));
    EXPECT_EQ(said, (Names{"6 7"}));

    // Esc abandons the prompt but keeps what was typed.
    review("key F5\ntype CASA\nkey Esc\nkey Ctrl+F5\n", 1, 1);
    EXPECT_EQ(sound::state().searchText, "CASA");
    Names n = inside();
    EXPECT_EQ(Names(n.end() - 2, n.end()), (Names{"beep", "beep"}));
}

TEST_F(ScreenReview, LetterCommands) {
    put(1, "bcd fgh");
    put(2, "jkl mnp qrs");
    put(3, "tvw");
    struct Case {
        std::string keys;
        Names said;   // with the position afterwards
    } cases[] = {
        {"tt", {"spell:bcd", "spell:fgh", "spell:jkl", "spell:mnp", "spell:qrs", "spell:tvw", "25 1"}},
        {"LT", {"spell:bcd", "spell:fgh", "spell:jkl", "spell:mnp", "spell:qrs", "spell:tvw", "25 1"}},
        {"it", {"spell:bcd", "spell:fgh", "spell:jkl", "2 1"}},
        {"ft", {"spell:mnp", "spell:qrs", "spell:tvw", "25 1"}},
        {"tl", {"spell:jkl", "spell:mnp", "spell:qrs", "2 5"}},
        {"ll", {"spell:jkl", "spell:mnp", "spell:qrs", "2 5"}},
        {"il", {"spell:jkl", "2 5"}},
        {"fl", {"spell:mnp", "spell:qrs", "2 5"}},
        {" ", {"spell:jkl", "spell:mnp", "spell:qrs", "2 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        review("type " + c.keys + "\nkey Ctrl+K\n", 5, 2);
        EXPECT_EQ(said, c.said);
    }
    // A whole-row reading ends each row with a click.
    review("type tl\n", 5, 2);
    EXPECT_EQ(inside().back(), "click");
    // Letters without a meaning, first or second.
    for (const std::string keys : {"q", "tx", "i9", "f"}) {
        SCOPED_TRACE(keys);
        review("type " + keys + (keys == "f" ? "\nkey F1\n" : "\n") + "key Ctrl+K\n", 5, 2);
        EXPECT_EQ(inside(), (Names{"beep", "click", "beep"}));
        EXPECT_EQ(said, (Names{"2 5"}));
    }
    // Other keys without a meaning.
    for (const std::string keys : {"type #\n", "key F12\n"}) {
        review(keys, 5, 2);
        EXPECT_EQ(inside(), (Names{"beep", "click", "beep"})) << keys;
    }
}

TEST_F(ScreenReview, TheLastColumnOfARowIsReadInARange) {
    put(4, "ab", 79);
    review("type tl\n", 1, 4);
    EXPECT_EQ(said, (Names{"ab"}));
    put(5, "b", 80);
    review("type tl\n", 1, 5);
    EXPECT_EQ(said, (Names{"b"}));
}

TEST_F(ScreenReview, AQueuedKeyStopsTheReadingWhereItIs) {
    for (int r = 1; r <= 25; ++r) put(r, "bcd fgh jkl");
    // Spelling takes 200 ms a letter: the key comes while row 2 or so is read.
    review("type tt\nwait 2500\nkey Ctrl+K\n", 1, 1);
    ASSERT_GE(said.size(), 2u);
    EXPECT_LT(said.size(), 10u);
    std::string position = said.back();
    int row = std::stoi(position);
    EXPECT_GE(row, 1);
    EXPECT_LE(row, 3);
}

TEST_F(ScreenReview, WithASpeechServerTheWholeScreenGoesRowByRow) {
    sound::state().serverActive = true;
    for (int r = 1; r <= 25; ++r) put(r, "linha " + std::to_string(r));
    review("type tt\nkey Ctrl+K\n", 4, 10);
    ASSERT_EQ(said.size(), 26u);
    for (int r = 1; r <= 25; ++r) {
        std::string expected = "linha " + std::to_string(r);
        expected.resize(80, ' ');
        EXPECT_EQ(said[static_cast<std::size_t>(r - 1)], expected);
    }
    EXPECT_EQ(said.back(), "25 9");   // the last row, at its line end
    EXPECT_EQ(inside(), Names(25, "click"));
}

TEST_F(ScreenReview, MovingOverTheScreen) {
    put(1, "  primeira linha");
    put(12, "meio", 30);
    put(25, "fim da tela x");
    struct Case {
        std::string keys;
        int column, row;
        std::string position;
        Names played;
    } cases[] = {
        {"key Home\n", 9, 12, "12 1", {}},
        {"key End\n", 1, 12, "12 34", {}},
        {"key End\n", 5, 2, "2 1", {}},
        {"key Enter\n", 9, 12, "13 1", {"click"}},
        {"key Enter\n", 9, 25, "25 1", {"click", "beep"}},
        {"key Up\n", 9, 1, "1 1", {"beep"}},
        {"key Down\n", 9, 25, "25 1", {"beep"}},
        {"key Down\n", 9, 11, "12 1", {"click", "click"}},
        {"key Ctrl+Right\n", 1, 25, "25 5", {"click"}},
        {"key Ctrl+Right\n", 13, 25, "25 14", {"beep"}},
        {"key Ctrl+Left\n", 4, 25, "25 1", {"beep"}},
        {"key Ctrl+Left\n", 6, 25, "25 5", {"click"}},
        {"key Ctrl+Left\n", 8, 25, "25 5", {"click"}},
        {"key Ctrl+Left\n", 40, 12, "12 30", {"click"}},
        {"key Ctrl+Left\n", 20, 12, "12 1", {"beep"}},
        {"key Ctrl+Left\n", 3, 1, "1 1", {"beep"}},
        {"key Ctrl+PageUp\n", 9, 12, "1 3", {"click"}},
        {"key Ctrl+PageDown\n", 9, 12, "25 13", {"click"}},
        {"key PageDown\n", 9, 12, "25 1", {"click"}},
        {"key Ctrl+L\n", 9, 12, "12 9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + " from " + std::to_string(c.row) + " " + std::to_string(c.column));
        review(c.keys + "key Ctrl+K\n", c.column, c.row);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), c.position);
        Names played;
        for (const std::string& n : inside())
            if (n == "click" || n == "beep") played.push_back(n);
        EXPECT_EQ(played, c.played);
    }
}

TEST_F(ScreenReview, CtrlCCopiesTheWholeScreen) {
    put(1, "primeira");
    put(25, "ultima", 74);
    review("key Ctrl+C\n", 1, 1);
    std::string copied = platform::headless::clipboard();
    ASSERT_EQ(copied.size(), 25u * 82u);
    EXPECT_EQ(copied.substr(0, 82), "primeira" + std::string(72, ' ') + "\r\n");
    EXPECT_EQ(copied.substr(24 * 82), std::string(73, ' ') + "ultima \r\n");
    EXPECT_EQ(gridRow(1), "primeira");
}

TEST_F(ScreenReview, TheLineEditorOpensItWithEitherBinding) {
    console::moveCursor(1, 1);
    console::writeText("abc");
    // Each review: the entry beep, the exit's two; the edit goes on afterwards.
    script("key Ctrl+Alt+F9\nkey Ctrl+K\nkey Esc\nkey Ctrl+Shift+F9\nkey Esc\ntype c\nkey Enter\n");
    clearPlayed();
    std::string text;
    EXPECT_EQ(speech::editLineAt(text, 5, 3, 20), 13);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(count("beep"), 6);
    EXPECT_EQ(said, (Names{"3 5"}));
}
