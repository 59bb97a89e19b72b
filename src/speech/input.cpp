#include "speech/input.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"
#include "formats/text_case.h"
#include "speech/screen_review.h"
#include "formats/codepage.h"
#include "platform/platform.h"
#include "speech/control.h"
#include "speech/links.h"
#include "sound/sound.h"
#include "speech/speaking.h"
#include "sound/state.h"
#include "vocabulary/time_date.h"

namespace speech {

namespace {
namespace key = console::key;

constexpr int fieldLimit = 2048;
constexpr int selectionBackground = 8;
// Words made only of these are spelled: they cannot be read as a word.
constexpr std::string_view consonants = "BCDFGHJKLMNPQRSTVXZ";
// Marks that surround a word on the screen without being part of what it names.
constexpr std::string_view trimSet = "\"(*-.<=>[_{";

// Alt+Q, Alt+W and Alt+E: what AltGr sends ahead of the character typed with it.
bool isAltGrPrefix(std::uint8_t code) { return code == 16 || code == 17 || code == 18; }
bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isWordLetter(std::uint8_t c) { return isAsciiLetter(c) || c >= 128; }
using formats::upperAscii;
bool altDown() { return platform::getKeyState(platform::VK_MENU) < 0; }
bool shiftDown() { return platform::getKeyState(platform::VK_SHIFT) < 0; }

void write(std::string_view text) {
    if (!text.empty()) console::writeText(text);
}

std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void screenReview() { speech::screenReview(); }

// One edit. Positions are 1-based, as the user counts them: 1 .. maximum + 1.
class LineEdit {
public:
    LineEdit(const std::string& text, int column, int row, int maximum, bool cursorAtEnd)
        : column_(column), row_(row) {
        maximum_ = std::clamp(maximum, 0, fieldLimit);
        // The field ends one column short of the right edge, so the cursor after its
        // last character still lies on the row. A field placed at the edge keeps one
        // column rather than none.
        width_ = std::max(1, (console::textArea.right - console::textArea.left) - column);
        width_ = std::min(width_, maximum_);
        field_ = text.substr(0, static_cast<std::size_t>(maximum_));
        field_.resize(static_cast<std::size_t>(maximum_), ' ');
        initial_ = field_;
        if (cursorAtEnd) cursor_ = std::min(textEnd(), maximum_ + 1);
    }

    std::uint8_t run(std::string& text) {
        while (!ended_) {
            draw();
            std::uint8_t key = console::getKey();
            sound::stopSpeech();
            bool shift = shiftDown();
            if (key == 0) {
                std::uint8_t code = console::getKey();
                if (isAltGrPrefix(code))
                    ordinaryKey(console::getKey());
                else
                    extendedKey(code, shift);
            } else {
                ordinaryKey(key);
            }
            firstKey_ = false;
        }
        console::moveCursor(column_, row_);
        write(std::string_view(field_).substr(0, static_cast<std::size_t>(width_)));
        console::moveCursor(column_, row_);
        text = withoutTrailingBlanks(field_);
        return endCode_;
    }

private:
    std::uint8_t at(int position) const {
        return position >= 1 && position <= maximum_ ? static_cast<std::uint8_t>(field_[position - 1]) : ' ';
    }
    // The position after the last non-blank character (1 for a blank field).
    int textEnd() const {
        std::size_t last = field_.find_last_not_of(' ');
        return last == std::string::npos ? 1 : static_cast<int>(last) + 2;
    }
    bool hasSelection() const { return anchor_ != 0 && selectionEnd_ != 0; }
    void dropSelection() { anchor_ = selectionEnd_ = 0; }
    void end(std::uint8_t code) {
        ended_ = true;
        endCode_ = code;
    }
    std::string visiblePart() const {
        return field_.substr(static_cast<std::size_t>(viewStart_ - 1), static_cast<std::size_t>(width_));
    }

    void draw() {
        if (cursor_ < viewStart_) viewStart_ = cursor_;
        if (viewStart_ + width_ < cursor_) viewStart_ = cursor_ - width_;
        console::moveCursor(column_, row_);
        std::string visible = visiblePart();
        int a = anchor_ - viewStart_, b = selectionEnd_ - viewStart_;
        if (a > b) std::swap(a, b);
        if (selectionEnd_ != 0 && a < width_ && b >= 0) {
            std::size_t from = static_cast<std::size_t>(std::max(a, 0));
            std::size_t to = std::min(static_cast<std::size_t>(b), visible.size());
            write(std::string_view(visible).substr(0, from));
            std::uint8_t saved = console::currentAttribute;
            console::setBackground(selectionBackground);
            write(std::string_view(visible).substr(from, to - from));
            console::currentAttribute = saved;
            write(std::string_view(visible).substr(to));
        } else {
            write(visible);
        }
        console::clearToLineEnd();
        console::moveCursor(column_ + cursor_ - viewStart_, row_);
    }

    void extendedKey(std::uint8_t code, bool shift) {
        // Ctrl+Alt+F9 opens the screen review; Ctrl+Shift+F9 too, since the system keeps
        // Ctrl+Alt with a function key for itself on this host. Shift+Insert pastes.
        // Shift in these is part of the key, not a selection being made.
        bool review = code == 102 && (altDown() || shift);
        bool selecting = shift && !review && code != 254;
        if (selecting) {
            if (anchor_ == 0) anchor_ = cursor_;
        } else if (code != 254 && code != 255) {
            dropSelection();
        }
        switch (code) {
        case key::f1:
            if (altDown())
                end(104);
            else
                readNextWord();
            break;
        case key::f4:
            sound::state().echoTyped = !sound::state().echoTyped;
            sound::playWord(sound::state().echoTyped ? "_FALACI" : "_FALDLG");
            break;
        case key::f8: vocabulary::speakTime(); break;
        case key::f12: openWordAtCursor(); break;
        case key::home: cursor_ = 1; break;
        case key::left:
            if (cursor_ == 1) {
                sound::speakBeep();
            } else {
                --cursor_;
                speakChar(at(cursor_));
            }
            break;
        case key::right:
            if (cursor_ > maximum_) {
                sound::speakBeep();
            } else {
                std::uint8_t c = at(cursor_);
                if (isAsciiLetter(c) && altDown())
                    sound::playWord("_FON" + std::to_string(c));
                else
                    speakChar(c);
                ++cursor_;
            }
            break;
        case key::end: cursor_ = textEnd(); break;
        case key::del:
            if (hasSelection()) {
                if (anchor_ > selectionEnd_) std::swap(anchor_, selectionEnd_);
                cursor_ = anchor_;
                sound::playWord("_DEL");
                for (int n = selectionEnd_ - anchor_; n > 0; --n) deleteAtCursor(false);
                selectionEnd_ = anchor_;
            } else {
                deleteAtCursor(true);
            }
            break;
        case key::ctrlF1: speakText(field_); break;
        case key::ctrlF4: changeSpeed(); break;
        case key::ctrlF8: vocabulary::speakDate(); break;
        case key::ctrlF9:
            if (review)
                screenReview();
            else
                end(102);
            break;
        case key::ctrlLeft: wordLeft(); break;
        case key::ctrlRight: wordRight(); break;
        case key::shiftInsert: paste(); break;
        case key::ctrlInsert: copy(); break;
        default:
            if (code >= 120 && code <= 129) break;   // Alt with a digit
            end(code);
        }
        if (selecting && !ended_) selectionEnd_ = cursor_;
    }

    void ordinaryKey(std::uint8_t key) {
        if (key != 3 && key != 22 && key != 222 && key != 223) dropSelection();
        switch (key) {
        case key::ctrlC: copy(); break;
        case key::ctrlD:
            std::fill(field_.begin() + (cursor_ - 1), field_.end(), ' ');
            sound::playWord("_APFCPO");
            break;
        case key::backspace:
            if (cursor_ == 1) {
                sound::speakBeep();
            } else {
                --cursor_;
                deleteAtCursor(true);
            }
            break;
        case 9:
        case 10:
        case 13:
        case 27: end(key); break;
        case key::ctrlK: speakText(std::to_string(cursor_)); break;
        case key::ctrlS:
            field_ = field_.substr(static_cast<std::size_t>(cursor_ - 1));
            field_.resize(static_cast<std::size_t>(maximum_), ' ');
            cursor_ = 1;
            sound::playWord("_APICPO");
            break;
        case key::ctrlU:
            field_ = initial_;
            cursor_ = 1;
            sound::speakBeep();
            sound::speakBeep();
            sound::speakBeep();
            break;
        case key::ctrlV: paste(); break;
        case key::ctrlY:
            std::fill(field_.begin(), field_.end(), ' ');
            sound::playWord("_CPOAPA");
            cursor_ = 1;
            break;
        case key::ctrlBackslash:
            for (char c : field_) playDialTones(std::string(1, c));
            break;
        case key::ctrlBackspace: deleteWord(); break;
        case 222:
            sound::waitWhileSpeaking();
            speakText(field_);
            break;
        case 223: break;
        case formats::characterOutsideCodePage: sound::speakBeep(); break;   // a character the field cannot hold
        default:
            if (key >= 32) insertAtCursor(key);
        }
    }

    void insertAtCursor(std::uint8_t c) {
        if (cursor_ > maximum_) {
            sound::speakBeep();
            return;
        }
        // The field keeps its length: a character pushed off its end is lost.
        field_.insert(field_.begin() + (cursor_ - 1), static_cast<char>(c));
        field_.pop_back();
        // The character and what it pushed right, so the screen shows the field while
        // the echo sounds.
        int shown = std::max(1, viewStart_ + width_ - cursor_);
        write(std::string_view(field_).substr(static_cast<std::size_t>(cursor_ - 1), static_cast<std::size_t>(shown)));
        if (sound::state().echoTyped) speakChar(c);
        ++cursor_;
    }

    void deleteAtCursor(bool announce) {
        std::uint8_t c = ' ';
        if (cursor_ <= maximum_) {
            c = at(cursor_);
            field_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
            field_.push_back(' ');
        }
        console::moveCursor(column_, row_);
        write(visiblePart());
        if (announce) sound::playWord("_DEL");
        speakChar(c);
    }

    // F1: reads what follows the cursor, one piece per press.
    void readNextWord() {
        int p = cursor_;
        while (p <= maximum_ && at(p) == ' ') ++p;
        if (p > maximum_) {
            sound::speakBeep();
            return;
        }
        std::uint8_t c = upperAscii(at(p));
        int q = p + 1;
        if (c == '-' || isDigit(c)) {
            // A minus sign before digits is read as a negative number.
            while (q <= maximum_ && isDigit(at(q))) ++q;
            speakText(piece(p, q));
        } else if (isWordLetter(c)) {
            bool onlyConsonants = true;
            for (q = p; q <= maximum_ && isWordLetter(at(q)); ++q)
                if (consonants.find(static_cast<char>(upperAscii(at(q)))) == std::string_view::npos)
                    onlyConsonants = false;
            if (onlyConsonants)
                spellText(piece(p, q));
            else
                speakText(piece(p, q));
        } else {
            spellText(piece(p, q));
        }
        cursor_ = q;
    }
    std::string piece(int from, int to) const {
        return field_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
    }

    void wordRight() {
        if (at(cursor_) != ' ' && cursor_ <= maximum_) {
            if (isDigit(at(cursor_))) {
                while (cursor_ <= maximum_ && isDigit(at(cursor_))) ++cursor_;
            } else {
                ++cursor_;
                while (cursor_ <= maximum_ && isWordLetter(at(cursor_))) ++cursor_;
            }
        }
        while (cursor_ <= maximum_ && at(cursor_) == ' ') ++cursor_;
        // Nothing more to the right: the cursor goes to the end of the text.
        if (cursor_ > maximum_) {
            cursor_ = textEnd();
            sound::speakBeep();
        } else {
            sound::speakClick();
        }
    }

    void wordLeft() {
        int p = cursor_ - 1;
        while (p >= 1 && at(p) == ' ') --p;
        if (p < 1) {
            cursor_ = 1;
            sound::speakBeep();
            return;
        }
        if (isDigit(at(p))) {
            while (p > 1 && isDigit(at(p - 1))) --p;
        } else {
            while (p > 1 && isWordLetter(at(p - 1))) --p;
        }
        cursor_ = p;
        sound::speakClick();
    }

    void deleteWord() {
        if (cursor_ > 1 && at(cursor_ - 1) != ' ') wordLeft();
        int a = cursor_;
        wordRight();
        int b = cursor_;
        wordLeft();
        for (int n = 0; n < b - a; ++n) deleteAtCursor(n == 0);
    }

    // F12: the blank-delimited word under the cursor, without the marks around it.
    void openWordAtCursor() {
        int s = cursor_;
        while (s > 1 && at(s - 1) != ' ') --s;
        int e = cursor_;
        while (e < maximum_ && at(e) != ' ') ++e;
        if (at(e) == ' ') --e;
        std::string word = s <= e ? piece(s, e + 1) : std::string();
        while (!word.empty() && trimSet.find(word.front()) != std::string_view::npos) word.erase(0, 1);
        while (!word.empty() && trimSet.find(word.back()) != std::string_view::npos) word.pop_back();
        if (word.empty())
            sound::speakBeep();
        else
            openLink(word);
    }

    void copy() {
        std::string text;
        if (hasSelection()) {
            int from = std::min(anchor_, selectionEnd_), to = std::max(anchor_, selectionEnd_);
            text = piece(from, to);
        } else {
            text = piece(1, textEnd()) + "\r\n";
        }
        console::copyToClipboard(text.c_str());
    }

    void paste() {
        std::vector<char> buffer(static_cast<std::size_t>(maximum_) + 1, '\0');
        console::pasteFromClipboard(buffer.data(), buffer.size());
        std::string text(buffer.data());
        text = text.substr(0, text.find_first_of("\r\n"));
        // Other control characters would not show and would move what follows them on
        // the screen away from where the field has it.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        if (firstKey_) {
            sound::speakClick();
            sound::speakClick();
            std::fill(field_.begin(), field_.end(), ' ');
        }
        if (anchor_ == 0) {
            anchor_ = selectionEnd_ = cursor_;
        } else {
            // A selection made leftwards is replaced the same as one made rightwards.
            if (anchor_ > selectionEnd_) std::swap(anchor_, selectionEnd_);
            cursor_ = anchor_;
        }
        std::string joined = field_.substr(0, static_cast<std::size_t>(anchor_ - 1)) + text +
                             field_.substr(static_cast<std::size_t>(selectionEnd_ - 1));
        joined.resize(static_cast<std::size_t>(maximum_), ' ');
        field_ = joined;
        // The pasted text is shown selected.
        selectionEnd_ = std::min(anchor_ + static_cast<int>(text.size()), maximum_ + 1);
    }

    // Ctrl+F4: the next key chooses the speed; speech restarts with it.
    void changeSpeed() {
        sound::playWord("_VELOC");
        std::uint8_t last = readKeySpoken();
        while (console::keyAvailable()) last = readKeySpoken();
        if (last == 27 || last == 13) return;
        std::string directory = sound::state().soundDir;
        speechDone();
        speechInit(last - '0', directory);
    }

    int column_, row_;
    int maximum_ = 0, width_ = 1;
    std::string field_, initial_;
    int cursor_ = 1, viewStart_ = 1;
    int anchor_ = 0, selectionEnd_ = 0;
    bool firstKey_ = true;
    bool ended_ = false;
    std::uint8_t endCode_ = 13;
};

}  // namespace

std::uint8_t readKeySpoken() {
    std::uint8_t key = console::getKey();
    sound::stopSpeech();
    speakChar(key);
    return key;
}

void flushKeys() {
    while (console::keyAvailable()) console::getKey();
}

void readKeyEcho(std::uint8_t& key, std::uint8_t& extended) {
    for (;;) {
        sound::waitWhileSpeaking();
        extended = 32;
        key = console::getKey();
        if (key == 0) {
            extended = console::getKey();
            if (isAltGrPrefix(extended)) key = console::getKey();
        }
        if (key == 0 && extended == 66) {   // F8
            vocabulary::speakTime();
            continue;
        }
        break;
    }
    if (key == formats::characterOutsideCodePage) {
        sound::speakBeep();
    } else if (key >= 32 && key != 222 && key != 223) {
        speakChar(key);
        std::cout << static_cast<char>(key) << std::flush;
    }
}

std::uint8_t editLineAt(std::string& text, int column, int row, int maximum, bool cursorAtEnd) {
    LineEdit edit(text, column, row, maximum, cursorAtEnd);
    return edit.run(text);
}

void readLineSpoken(std::string& text) {
    text.clear();
    int column = console::cursorColumn(), row = console::cursorRow();
    std::uint8_t code = editLineAt(text, column, row, 255);
    if (code == 27) {
        console::moveCursor(column, row);
        std::cout << std::string(text.size(), ' ') << std::flush;
        console::moveCursor(column, row);
        text.clear();
    }
    std::cout << "\r\n" << std::flush;
}

}  // namespace speech
