#include <string>

#include "console/appearance.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "support/world.h"

using namespace console;
using namespace kalimo::testing;
namespace hl = platform::headless;

class ScreenTest : public WorldTest {};

TEST_F(ScreenTest, FirstOutputOpensTheWindow) {
    EXPECT_FALSE(consoleOpen());
    writeText("Ol\xE1");   // code page 1252 inside, UTF-8 on the glass
    EXPECT_TRUE(consoleOpen());
    EXPECT_TRUE(hl::windowShown());
    EXPECT_EQ(shownRow(1), "Olá");
    EXPECT_EQ(gridRow(1), "Ol\xE1");
}

TEST_F(ScreenTest, WrapIsPendingAfterTheLastColumn) {
    writeText(std::string(80, 'x'));
    EXPECT_EQ(cursorColumn(), 81);
    EXPECT_EQ(cursorRow(), 1);
    writeText("\r\n");   // one new line, not an empty one
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 2);
    writeText(std::string(80, 'y') + "z");   // the 81st character goes to the next row
    EXPECT_EQ(cursorRow(), 3);
    EXPECT_EQ(cursorColumn(), 2);
    EXPECT_EQ(shownRow(2), std::string(80, 'y'));
    EXPECT_EQ(shownRow(3), "z");
}

TEST_F(ScreenTest, BackspaceAndIgnoredControlBytes) {
    writeText("\b");   // at column 1: nothing
    EXPECT_EQ(cursorColumn(), 1);
    writeText("ab\bc");
    EXPECT_EQ(shownRow(1), "ac");
    writeText("\t\x01\x0b\x0c\x1b" "d");   // not shown, no move
    EXPECT_EQ(shownRow(1), "acd");
    EXPECT_EQ(cursorColumn(), 4);
    EXPECT_TRUE(hl::beeps().empty());
    writeText("\a");
    EXPECT_EQ(hl::beeps().size(), 1u);
    EXPECT_EQ(cursorColumn(), 4);
}

TEST_F(ScreenTest, HighCharactersAreStoredAndDrawnAsTheyAre) {
    std::string all;
    for (int c = 128; c < 208; ++c) all += static_cast<char>(c);
    writeText(all);
    for (int c = 128; c < 208; ++c) EXPECT_EQ(screenCharAt(c - 127, 1), c);
    EXPECT_EQ(hl::surface().at(0, 0).ch, 128);
}

TEST_F(ScreenTest, LineFeedOnTheLastRowScrollsByRepaint) {
    for (int row = 1; row <= 25; ++row) writeText("linha " + std::to_string(row) + (row < 25 ? "\r\n" : ""));
    setBackground(1);
    writeText("\r\nnova");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(shownRow(1), "linha 2");
    EXPECT_EQ(shownRow(24), "linha 25");
    EXPECT_EQ(shownRow(25), "nova");
    EXPECT_EQ(screenAttrAt(80, 25), 0x1F);   // the new row is blank in the current attribute
    EXPECT_EQ(hl::surface().at(79, 24).bg, colourTable[1]);
}

TEST_F(ScreenTest, BlitScrollMovesPixelsWhenActiveAndClearOfTheBottom) {
    writeText("a");
    appearance.blitScroll = true;
    hl::recordDrawCalls(true);
    moveCursor(1, 25);
    writeText("fim\n");
    bool copied = false;
    for (const auto& call : hl::drawCalls()) copied = copied || call.kind == hl::DrawCall::Scroll;
    EXPECT_TRUE(copied);
    EXPECT_EQ(shownRow(24), "fim");

    hl::clearDrawCalls();
    hl::setActive(false);   // an inactive window is repainted instead
    writeText("\n");
    for (const auto& call : hl::drawCalls()) EXPECT_NE(call.kind, hl::DrawCall::Scroll);
    EXPECT_EQ(shownRow(23), "fim");
}

TEST_F(ScreenTest, DrawsOnlyTheChangedSpanInRunsOfOneAttribute) {
    writeText("0123456789");
    hl::recordDrawCalls(true);
    moveCursor(3, 1);
    writeText("ab");
    setForeground(14);
    writeText("cd");
    ASSERT_EQ(hl::drawCalls().size(), 2u);
    // Each write draws only what it changed.
    EXPECT_EQ(hl::drawCalls()[0].text, "ab");
    EXPECT_EQ(hl::drawCalls()[1].text, "cd");
    EXPECT_EQ(hl::drawCalls()[1].fg, colourTable[14]);

    hl::clearDrawCalls();
    moveCursor(1, 1);
    writeText("XYZ");   // one attribute run across two old attributes: one call
    ASSERT_EQ(hl::drawCalls().size(), 1u);
    EXPECT_EQ(hl::drawCalls()[0].text, "XYZ");
}

TEST_F(ScreenTest, TextAfterACarriageReturnLeftOfTheStartIsDrawn) {
    writeText("0123456789");
    writeText("ab\rZ");
    EXPECT_EQ(gridRow(1), "Z123456789ab");
    EXPECT_EQ(shownRow(1), "Z123456789ab");
}

TEST_F(ScreenTest, CursorMovesAreClamped) {
    writeText("x");
    moveCursor(0, 0);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 1);
    moveCursor(200, 50);
    EXPECT_EQ(cursorColumn(), 80);
    EXPECT_EQ(cursorRow(), 25);
}

TEST_F(ScreenTest, ClearToLineEndAndColours) {
    writeText("abcdef");
    moveCursor(3, 1);
    setBackground(4);
    clearToLineEnd();
    EXPECT_EQ(shownRow(1), "ab");
    EXPECT_EQ(screenAttrAt(80, 1), 0x4F);
    EXPECT_EQ(cursorColumn(), 3);
    setForeground(0x12);   // only the low four bits count
    EXPECT_EQ(currentAttribute, 0x42);

    appearance.honourColours = false;
    setForeground(7);
    setBackground(0);
    EXPECT_EQ(currentAttribute, 0x42);
}

TEST_F(ScreenTest, ColourChangesIgnoredStillOpenTheWindow) {
    appearance.honourColours = false;
    // readAppearance runs at opening and sets the defaults; the flag set afterwards is honoured.
    setForeground(3);
    EXPECT_TRUE(consoleOpen());
}

TEST_F(ScreenTest, PaletteMapRemapsDrawnColours) {
    writeText(" ");
    appearance.paletteMap[1] = 4;
    appearance.paletteMap[2] = 200;   // beyond the table: black
    setForeground(1);
    setBackground(2);
    writeText("x");
    EXPECT_EQ(hl::surface().at(1, 0).fg, colourTable[4]);
    EXPECT_EQ(hl::surface().at(1, 0).bg, (platform::Rgb{0, 0, 0}));
}

TEST_F(ScreenTest, PaintDrawsOnlyTheCellsUnderTheRectangle) {
    writeText("abcdefgh");
    hl::recordDrawCalls(true);
    auto metrics = platform::fontMetrics(appearance.font);
    platform::Rect r{2 * metrics.averageWidth, 0, 4 * metrics.averageWidth, 1};
    platform::invalidate(consoleWindow, &r, false);
    platform::updateWindow(consoleWindow);
    ASSERT_EQ(hl::drawCalls().size(), 1u);
    EXPECT_EQ(hl::drawCalls()[0].text, "cd");
}

TEST_F(ScreenTest, ClipboardCopyAndPaste) {
    copyToClipboard("caf\xE9");
    EXPECT_EQ(hl::clipboard(), "caf\xE9");
    char buffer[8];
    pasteFromClipboard(buffer, 8);
    EXPECT_STREQ(buffer, "caf\xE9");
    pasteFromClipboard(buffer, 3);
    EXPECT_STREQ(buffer, "ca");
    buffer[0] = 'x';
    pasteFromClipboard(buffer, 1);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = 'x';
    pasteFromClipboard(buffer, 0);
    EXPECT_EQ(buffer[0], 'x');
    hl::setClipboardAvailable(false);
    pasteFromClipboard(buffer, 8);   // gives up silently
    EXPECT_EQ(buffer[0], 'x');
}

TEST_F(ScreenTest, MagnifierKeepsThePointUnderTheMouse) {
    writeText("x");
    hl::recordDrawCalls(true);
    hl::mouse(platform::WM_RBUTTONDOWN, 100, 60);
    pumpMessages();
    const auto& calls = hl::drawCalls();
    ASSERT_GE(calls.size(), 2u);
    const auto& stretch = calls.back();
    ASSERT_EQ(stretch.kind, hl::DrawCall::Stretch);
    auto frame = calls[calls.size() - 2].source;   // the snapshot of the computed outer size
    EXPECT_EQ(stretch.source.left, 50);
    EXPECT_EQ(stretch.source.top, 30);
    EXPECT_EQ(stretch.source.width(), frame.width() / 2);
    EXPECT_EQ(stretch.source.height(), frame.height() / 2);
    EXPECT_EQ(stretch.dest.width(), frame.width());

    hl::mouse(platform::WM_RBUTTONUP, 100, 60);
    hl::mouse(platform::WM_RBUTTONUP, 100, 60);   // a second release only repaints
    pumpMessages();
    EXPECT_EQ(shownRow(1), "x");
}

TEST_F(ScreenTest, EndingThePrograms) {
    writeText("x");
    EXPECT_EQ(exitCodeOf([] {
                  platform::postQuitMessage(0);
                  pumpMessages();
              }),
              255);

    SetUp();
    writeText("x");
    hl::closeButton();   // the close button closes the console and ends the program normally
    EXPECT_EQ(exitCodeOf([] { pumpMessages(); }), 0);

    SetUp();
    writeText("x");
    hl::pressCombo("Break");   // Ctrl+Break while breakCheck is set
    EXPECT_EQ(exitCodeOf([] { pumpMessages(); }), 255);

    SetUp();
    writeText("x");
    hl::pressCombo("a");
    EXPECT_EQ(exitCodeOf([] { closeConsole(); }), 0);
    EXPECT_EQ(keyQueue.count, 0);   // pending keys were discarded
    EXPECT_FALSE(consoleOpen());
}

TEST_F(ScreenTest, ExitHandlerMarksTheWindowAsFinished) {
    writeText("x");
    EXPECT_EQ(exitCodeOf([] { platform::exitProgram(3); }), 3);
    EXPECT_EQ(hl::title(), "Programa terminado");
    EXPECT_TRUE(hl::titleCloseEnabled());
    EXPECT_FALSE(breakCheck);
}

TEST_F(ScreenTest, ClockAndDateComeFromTheSystemClock) {
    hl::setLocalTime({2024, 2, 29, 0, 13, 5, 9, 0});
    hl::advanceTo(1230);
    std::uint16_t y, mo, d, wd, h, mi, s, hs;
    todayDate(y, mo, d, wd);
    clockTime(h, mi, s, hs);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(mo, 2);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(wd, 4);   // Thursday
    EXPECT_EQ(h, 13);
    EXPECT_EQ(mi, 5);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(hs, 23);
}
