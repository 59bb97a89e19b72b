#include "speech/screen_review.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"
#include "formats/text_case.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speaking.h"
#include "sound/state.h"

namespace speech {

namespace {
namespace key = console::key;

constexpr int lastColumn = console::screenColumns;   // 80
constexpr int pastLastColumn = console::screenColumns + 1;
constexpr std::uint8_t blank = ' ';

// Letters and digits that make up a word, with the accented letters of Portuguese
// (code page 1252).
bool isWordCharacter(std::uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    static constexpr std::string_view accented =
        "\xE0\xE1\xE2\xE3\xE7\xE9\xEA\xED\xF1\xF3\xF4\xF5\xFA"
        "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD1\xD3\xD4\xD5\xDA";
    return accented.find(static_cast<char>(c)) != std::string_view::npos;
}

// A word made only of these cannot be read as a word; it is spelled.
bool isConsonant(std::uint8_t c) {
    static constexpr std::string_view consonants = "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz";
    return consonants.find(static_cast<char>(c)) != std::string_view::npos;
}

// Marks that end a colour field: form labels and the frame-drawing bytes.
bool isSeparator(std::uint8_t c) { return c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223); }

bool isAsciiLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }


// Cells outside the screen read as a blank of attribute 0.
bool onScreen(int column, int row) { return column >= 1 && column <= lastColumn && row >= 1 && row <= console::screenRows; }
std::uint8_t cellChar(int column, int row) { return onScreen(column, row) ? console::screenCharAt(column, row) : blank; }
std::uint8_t cellAttr(int column, int row) { return onScreen(column, row) ? console::screenAttrAt(column, row) : 0; }

void say(const std::string& text) {
    if (const auto& observer = sound::state().reviewSpeechObserver) observer(false, text);
    speech::speakText(text);
}

void spell(const std::string& text) {
    if (const auto& observer = sound::state().reviewSpeechObserver) observer(true, text);
    speech::spellText(text);
}

void refuse() {
    sound::speakBeep();
    sound::speakClick();
    sound::speakBeep();
}

struct Field {
    int start, end;   // columns; start > end when the field is empty
};

class Review {
public:
    Review() : row_(console::cursorRow()), column_(console::cursorColumn()) {}

    void run() {
        for (;;) {
            console::moveCursor(column_, row_);
            std::uint8_t key = console::getKey();
            if (key == 27) return;
            if (key == 0)
                extendedKey(console::getKey());
            else
                characterKey(key);
            correct();
        }
    }

private:
    std::uint8_t here() const { return cellChar(column_, row_); }

    void advance() {
        ++column_;
        console::moveCursor(column_, row_);
    }

    // Moves beyond the screen come back to its edge; each one beeps and drops the
    // keys typed ahead, which were meant for a place that does not exist.
    void correct() {
        if (column_ < 1) {
            column_ = 1;
            sound::speakBeep();
        }
        if (column_ > pastLastColumn) {
            column_ = lastColumn;
            sound::speakBeep();
        }
        if (row_ < 1) {
            row_ = 1;
            sound::speakBeep();
        }
        if (row_ > console::screenRows) {
            row_ = console::screenRows;
            sound::speakBeep();
        }
    }

    // Reads the word at the position and moves past it. A word must start before
    // `latestStart`. A lone symbol is read with its repetitions, three at most; each
    // further group of three is a click, so a long rule is heard as long without
    // being read out mark by mark.
    void readWordAt(int latestStart = lastColumn) {
        while (here() == blank && column_ < latestStart) advance();
        if (column_ >= latestStart) return;
        std::string word(1, static_cast<char>(here()));
        advance();
        while (column_ <= lastColumn && isWordCharacter(here())) {
            word += static_cast<char>(here());
            advance();
        }
        if (word.size() == 1) {
            int further = 0;
            while (column_ <= lastColumn && here() == static_cast<std::uint8_t>(word[0])) {
                if (word.size() < 3)
                    word += word[0];
                else
                    ++further;
                advance();
            }
            say(word);
            for (int groups = (further + 2) / 3; groups > 0 && !console::keyAvailable(); --groups) sound::speakClick();
            return;
        }
        bool consonantsOnly = true;
        for (char c : word) consonantsOnly = consonantsOnly && isConsonant(static_cast<std::uint8_t>(c));
        if (consonantsOnly)
            spell(word);
        else
            say(word);
    }

    Field field() const {
        std::uint8_t attribute = cellAttr(column_, row_);
        if (onScreen(column_, row_) && isSeparator(here())) return {column_ + 1, column_ - 1};
        auto inField = [&](int column) {
            return column >= 1 && column <= lastColumn && cellAttr(column, row_) == attribute &&
                   !isSeparator(cellChar(column, row_));
        };
        Field f{column_, column_};
        while (inField(f.start - 1)) --f.start;
        while (inField(f.end + 1)) ++f.end;
        return f;
    }

    void lineEnd() {
        int last = lastColumn;
        while (last >= 1 && cellChar(last, row_) == blank) --last;
        column_ = last + 1;
    }

    void readRange(int fromRow, int fromColumn, int toRow, int toColumn, bool restore) {
        if (fromRow == toRow && toColumn < fromColumn) {
            sound::speakBeep();
            return;
        }
        int savedRow = row_, savedColumn = column_;
        column_ = fromColumn;
        for (int r = fromRow; r <= toRow; ++r) {
            row_ = r;
            int last = r == toRow ? toColumn : lastColumn;
            if (sound::state().serverActive) {
                // A server reads a row best as a whole, with its own phrasing.
                std::string text;
                for (int c = column_; c <= last; ++c) text += static_cast<char>(cellChar(c, row_));
                if (!text.empty()) say(text);
            } else {
                while (column_ <= last && !console::keyAvailable()) {
                    int before = column_;
                    // Within a range the last column is read too: a mark or letter
                    // standing there would otherwise never be heard.
                    readWordAt(lastColumn + 1);
                    while (column_ <= last && here() == blank) advance();
                    if (column_ == before) break;   // nothing left that can be read
                }
            }
            if (console::keyAvailable()) break;
            column_ = 1;
            sound::speakClick();
        }
        sound::isSpeaking();
        if (toColumn >= lastColumn) lineEnd();
        if (restore) {
            row_ = savedRow;
            column_ = savedColumn;
        }
    }

    void readRow() { readRange(row_, 1, row_, lastColumn, true); }

    void search() {
        const std::string& searchText = sound::state().searchText;
        if (!searchText.empty()) {
            for (int r = row_; r <= console::screenRows; ++r) {
                std::string text;
                for (int c = 1; c <= lastColumn; ++c) text += static_cast<char>(cellChar(c, r));
                std::size_t from = r == row_ ? static_cast<std::size_t>(column_) : 0;
                std::size_t at = text.find(searchText, from);
                if (at != std::string::npos) {
                    row_ = r;
                    column_ = static_cast<int>(at) + 1;
                    sound::speakClick();
                    return;
                }
            }
        }
        sound::speakBeep();
        sound::speakBeep();
    }

    void searchPrompt() {
        say("Qual texto");
        std::string& searchText = sound::state().searchText;
        searchText.clear();
        for (;;) {
            std::uint8_t key = console::getKey();
            if (key == 0) {
                console::getKey();   // a key without a character has no place in the text
                continue;
            }
            if (key == 27) return;
            if (key == 13) break;
            if (key == 8) {
                if (!searchText.empty()) {
                    sound::playWord("_DEL");
                    speech::speakChar(static_cast<std::uint8_t>(searchText.back()));
                    searchText.pop_back();
                }
                continue;
            }
            searchText += static_cast<char>(key);
            speech::speakChar(key);
        }
        search();
    }

    void goToRowAndColumn() {
        say("Entre linha e coluna");
        int digits[4];
        for (int& d : digits) {
            std::uint8_t key = console::getKey();
            if (key == 0) console::getKey();
            if (key < '0' || key > '9') {
                sound::speakBeep();
                sound::speakBeep();
                return;
            }
            speech::speakChar(key);
            d = key - '0';
        }
        row_ = digits[0] * 10 + digits[1];
        column_ = digits[2] * 10 + digits[3];
    }

    void letterCommand(std::uint8_t first) {
        std::uint8_t where = formats::upperAscii(first);
        if (where == 'L') where = 'T';
        if (where != 'I' && where != 'T' && where != 'F') {
            refuse();
            return;
        }
        std::uint8_t key = console::getKey();
        if (key == 0) {
            console::getKey();
            refuse();
            return;
        }
        std::uint8_t what = formats::upperAscii(key);
        switch (what) {
        case 'T':
            if (where == 'T')
                readRange(1, 1, console::screenRows, lastColumn, false);
            else if (where == 'I')
                readRange(1, 1, row_, column_ - 1, false);
            else
                readRange(row_, column_, console::screenRows, lastColumn, false);
            break;
        case 'L':
            if (where == 'T')
                readRange(row_, 1, row_, lastColumn, true);
            else if (where == 'I')
                readRange(row_, 1, row_, column_ - 1, true);
            else
                readRange(row_, column_, row_, lastColumn, true);
            break;
        case 'C': {
            Field f = field();
            if (where == 'T')
                readRange(row_, f.start, row_, f.end, true);
            else if (where == 'I')
                readRange(row_, f.start, row_, column_, true);
            else
                readRange(row_, column_, row_, f.end, true);
            break;
        }
        default:
            refuse();
        }
    }

    void copyScreen() {
        std::string text;
        text.reserve(static_cast<std::size_t>(console::screenRows * (lastColumn + 2)));
        for (int r = 1; r <= console::screenRows; ++r) {
            for (int c = 1; c <= lastColumn; ++c) {
                std::uint8_t ch = cellChar(c, r);
                text += static_cast<char>(ch == 0 ? blank : ch);   // a zero would cut the copy short
            }
            text += "\r\n";
        }
        console::copyToClipboard(text.c_str());
    }

    void characterKey(std::uint8_t key) {
        switch (key) {
        case 13:
            ++row_;
            column_ = 1;
            sound::speakClick();
            return;
        case ' ': readRow(); return;
        case 8: left(); return;
        case 9: {
            // The keyboard gives Shift+Tab as a plain 9; the held Shift tells them apart.
            if (platform::getKeyState(platform::VK_SHIFT) < 0) {
                previousField();
                return;
            }
            column_ = field().end + 2;
            if (column_ <= lastColumn)
                sound::speakClick();
            else
                lineEnd();
            return;
        }
        case 3: copyScreen(); return;
        case 11:
        case 12: say(std::to_string(row_) + " " + std::to_string(column_)); return;
        default:
            if (isAsciiLetter(key))
                letterCommand(key);
            else
                refuse();
        }
    }

    void previousField() {
        column_ = field().start - 2;
        sound::speakClick();
    }

    void left() {
        if (column_ > 1)
            speech::speakChar(cellChar(column_ - 1, row_));
        else
            sound::speakBeep();
        --column_;
    }

    void wordLeft() {
        int c = column_ - 1;
        while (c >= 1 && cellChar(c, row_) == blank) --c;
        if (c < 1) {
            sound::speakBeep();
            column_ = 1;
            return;
        }
        while (c > 1 && cellChar(c - 1, row_) != blank) --c;
        column_ = c;
        if (c == 1)
            sound::speakBeep();
        else
            sound::speakClick();
    }

    void wordRight() {
        int c = column_;
        while (c <= lastColumn && cellChar(c, row_) != blank) ++c;
        while (c <= lastColumn && cellChar(c, row_) == blank) ++c;
        if (c <= lastColumn) {
            column_ = c;
            sound::speakClick();
        } else {
            sound::speakBeep();
            lineEnd();
        }
    }

    void toLetter(bool first) {
        for (int i = 0; i < console::screenRows * lastColumn; ++i) {
            int n = first ? i : console::screenRows * lastColumn - 1 - i;
            int r = n / lastColumn + 1, c = n % lastColumn + 1;
            if (isAsciiLetter(cellChar(c, r))) {
                row_ = r;
                column_ = c;
                readRow();
                return;
            }
        }
        sound::speakBeep();
    }

    void extendedKey(std::uint8_t code) {
        switch (code) {
        case key::f1:
            if (!(sound::state().serverActive && console::keyAvailable())) readWordAt();
            if (column_ >= lastColumn) {
                sound::speakClick();
                lineEnd();
            }
            return;
        case key::ctrlF1: {
            Field f = field();
            readRange(row_, f.start, row_, f.end, true);
            return;
        }
        case key::f5: searchPrompt(); return;
        case key::ctrlF5: search(); return;
        case key::f6: goToRowAndColumn(); return;
        case key::shiftTab: previousField(); return;
        case key::home: column_ = 1; return;
        case key::end: lineEnd(); return;
        case key::up:
            column_ = 1;
            if (row_ <= 1) {
                row_ = 1;
                sound::speakBeep();
                return;
            }
            --row_;
            readRow();
            return;
        case key::down:
            column_ = 1;
            if (row_ >= console::screenRows) {
                row_ = console::screenRows;
                sound::speakBeep();
                return;
            }
            ++row_;
            sound::speakClick();
            readRow();
            return;
        case key::pageUp:
            row_ = 1;
            column_ = 1;
            readRow();
            return;
        case key::pageDown:
            row_ = console::screenRows;
            column_ = 1;
            readRow();
            return;
        case key::left: left(); return;
        case key::right:
            if (column_ <= pastLastColumn)
                speech::speakChar(cellChar(column_, row_));
            else
                sound::speakBeep();
            ++column_;
            return;
        case key::ctrlLeft: wordLeft(); return;
        case key::ctrlRight: wordRight(); return;
        case key::ctrlPageUp: toLetter(true); return;
        case key::ctrlPageDown: toLetter(false); return;
        default: refuse();
        }
    }

    int row_, column_;
};

}  // namespace

void screenReview() {
    sound::speakBeep();
    int savedColumn = console::cursorColumn(), savedRow = console::cursorRow();
    Review().run();
    sound::speakBeep();
    sound::speakBeep();
    console::moveCursor(savedColumn, savedRow);
}

}  // namespace speech
