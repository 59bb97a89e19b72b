#include "chooser/chooser.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"
#include "formats/text_case.h"
#include "formats/codepage.h"
#include "platform/platform.h"
#include "platform/typed_path.h"
#include "speech/input.h"
#include "sound/sound.h"
#include "speech/speaking.h"

namespace chooser {

namespace {
namespace key = console::key;

constexpr int listBackground = 6;
constexpr int ordinaryColour = 15;   // white
constexpr int markedColour = 2;      // green
constexpr int currentColour = 14;    // yellow
constexpr int maximumPath = 255;
constexpr int runLimit = 80;
const std::string tabResult = "@TAB@";

bool isSeparator(char c) { return c == platform::pathSeparator || c == '\\'; }
bool hasSeparator(const std::string& s) { return s.find_first_of("/\\") != std::string::npos; }

std::uint8_t foldByte(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
    if (c < 128) return c;
    // Accented letters of this code page (192..255) and of the PC's old one (128..165)
    // sort with their base letters.
    struct Range {
        std::uint8_t from, to;
        char result;
    };
    static constexpr Range ranges[] = {
        {131, 134, 'A'}, {142, 143, 'A'}, {160, 160, 'A'}, {192, 197, 'A'}, {224, 229, 'A'},
        {128, 128, 'C'}, {135, 135, 'C'}, {199, 199, 'C'}, {231, 231, 'C'},
        {130, 130, 'E'}, {136, 138, 'E'}, {144, 144, 'E'}, {200, 203, 'E'}, {232, 235, 'E'},
        {139, 141, 'I'}, {161, 161, 'I'}, {204, 207, 'I'}, {236, 239, 'I'},
        {164, 165, 'N'}, {209, 209, 'N'}, {241, 241, 'N'},
        {147, 149, 'O'}, {153, 153, 'O'}, {162, 162, 'O'}, {210, 214, 'O'}, {242, 246, 'O'},
        {129, 129, 'U'}, {150, 151, 'U'}, {154, 154, 'U'}, {163, 163, 'U'}, {217, 220, 'U'}, {249, 252, 'U'},
        {152, 152, 'Y'}, {221, 221, 'Y'}, {253, 253, 'Y'},
        {215, 215, 'X'}, {247, 247, 'X'},
        {198, 198, static_cast<char>(145)}, {230, 230, static_cast<char>(145)},
    };
    for (const Range& r : ranges)
        if (c >= r.from && c <= r.to) return static_cast<std::uint8_t>(r.result);
    return 254;
}

using formats::upperAscii;

// Blanks and control characters around a typed path are never part of it.
std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

void write(const std::string& text) {
    if (!text.empty()) console::writeText(text);
}

std::string cut(const std::string& text, int length) {
    return text.substr(0, static_cast<std::size_t>(std::max(0, length)));
}

// ---- the screen under the list ----

struct SavedScreen {
    std::vector<std::uint8_t> chars, attrs;   // row by row
    std::uint8_t attribute = 0;
    int column = 1, row = 1;
};

SavedScreen saveScreen(const ListArea& area) {
    SavedScreen saved;
    for (int row = area.top; row <= area.bottom; ++row)
        for (int column = area.left; column <= area.right; ++column) {
            saved.chars.push_back(console::screenCharAt(column, row));
            saved.attrs.push_back(console::screenAttrAt(column, row));
        }
    saved.attribute = console::currentAttribute;
    saved.column = console::cursorColumn();
    saved.row = console::cursorRow();
    return saved;
}

void restoreScreen(const ListArea& area, SavedScreen& saved) {
    const int width = std::max(0, area.width());
    std::size_t cell = 0;
    for (int row = area.top; row <= area.bottom; ++row) {
        console::moveCursor(area.left, row);
        std::string run;
        int previous = -1;
        for (int column = 0; column < width; ++column, ++cell) {
            std::uint8_t attr = saved.attrs[cell];
            if (attr != previous || static_cast<int>(run.size()) == runLimit) {
                write(run);
                run.clear();
                if (attr != previous) {
                    console::setForeground(attr & 0x0F);
                    console::setBackground(attr >> 4);
                    previous = attr;
                }
            }
            run += static_cast<char>(saved.chars[cell]);
        }
        write(run);
    }
    saved.chars.clear();
    saved.attrs.clear();
    console::currentAttribute = saved.attribute;
    console::moveCursor(saved.column, saved.row);
}

// ---- the list ----

std::vector<TMySearchRec> buildList(const std::string& mask) {
    // The mask is matched as a prefix: "ab" lists ab*.*, "*.ex" lists *.ex*.
    std::string pattern = mask + (mask.find('.') != std::string::npos ? "*" : "*.*");
    std::vector<platform::FindRecord> found;
    platform::findFiles("", pattern, found);
    std::vector<TMySearchRec> list;
    for (platform::FindRecord& r : found) {
        if (r.attributes & (platform::attributeDirectory | platform::attributeHidden | platform::attributeSystem))
            continue;
        if (r.name == "." || r.name == "..") continue;
        list.push_back({std::move(r), false});
    }
    return list;
}

class ListView {
public:
    ListView(std::vector<TMySearchRec>& list, ListArea& area) : list_(list), area_(area) {}

    int count() const { return static_cast<int>(list_.size()); }
    bool names(int i) const { return i >= 0 && i < count(); }
    bool visible(int i) const { return names(i) && i >= area_.firstVisible && i <= area_.lastVisible; }
    int rowOf(int i) const { return area_.top + (i - area_.firstVisible); }
    int nameRoom() const { return area_.width() - static_cast<int>(area_.prefix.size()); }

    void drawAll() {
        for (int i = area_.firstVisible; i <= area_.lastVisible; ++i) {
            console::moveCursor(area_.left, rowOf(i));
            console::setForeground(ordinaryColour);
            console::setBackground(listBackground);
            if (!names(i)) continue;
            if (list_[i].selected) console::setForeground(markedColour);
            std::string name = list_[i].find.name;
            if (static_cast<int>(name.size()) < nameRoom()) name.resize(static_cast<std::size_t>(nameRoom()), ' ');
            write(area_.prefix + cut(name, nameRoom()));
        }
    }

    // Scrolls the window of visible entries until `index` is in it (or the list's end
    // is reached); draws every row when it moved or when asked to.
    void makeVisible(int index, bool redraw) {
        bool moved = false;
        while (index < area_.firstVisible && area_.firstVisible > 0) {
            --area_.firstVisible;
            --area_.lastVisible;
            moved = true;
        }
        while (area_.lastVisible < index && area_.lastVisible < count() - 1) {
            ++area_.firstVisible;
            ++area_.lastVisible;
            moved = true;
        }
        if (moved || redraw) drawAll();
    }

    // An entry's line in its own colour. Lines not on screen wait for the scroll that
    // shows them, which draws every row.
    void drawOrdinary(int i) {
        if (!visible(i)) return;
        console::moveCursor(area_.left, rowOf(i));
        console::setForeground(list_[i].selected ? markedColour : ordinaryColour);
        console::setBackground(listBackground);
        write(cut(area_.prefix + list_[i].find.name, area_.width()));
    }

    void drawCurrent(int i) {
        if (!visible(i)) return;
        console::moveCursor(area_.left, rowOf(i));
        console::setForeground(currentColour);
        write(area_.prefix + cut(list_[i].find.name, nameRoom()));
    }

    void setMark(int i, bool on) {
        if (names(i)) list_[i].selected = on;
    }

    void up(bool shift, int& current) {
        if (shift && names(current)) {
            if (list_[current].selected) sound::speakClick();
            list_[current].selected = false;
            drawOrdinary(current);
        }
        --current;
    }

    void down(bool shift, int& current) {
        if (shift && names(current)) {
            if (!list_[current].selected) sound::speakBeep();
            list_[current].selected = true;
            drawOrdinary(current);
        }
        ++current;
        if (shift && names(current)) {
            list_[current].selected = true;
            drawOrdinary(current);
        }
    }

    void search(int& current, std::uint8_t letter) {
        for (int i = std::max(current + 1, 0); i < count(); ++i) {
            const std::string& name = list_[i].find.name;
            if (!name.empty() && upperAscii(static_cast<std::uint8_t>(name[0])) == upperAscii(letter)) {
                current = i;
                return;
            }
        }
        current = count();
    }

    struct Key {
        bool none = true;
        std::uint8_t first = 0, code = 0;   // first 0: a key without a character, `code` its code
        bool is(std::uint8_t character) const { return !none && first == character; }
        bool isExtended(std::uint8_t c) const { return !none && first == 0 && code == c; }
    };

    // Acts on one key; true when the key ends the pass.
    bool act(const Key& key, int& current, std::uint8_t& searchLetter) {
        bool shift = platform::getKeyState(platform::VK_SHIFT) < 0;
        if (key.first != 0) {
            switch (key.first) {
            case ' ': setMark(current, names(current) && !list_[current].selected); break;
            case '*':
                for (TMySearchRec& e : list_) e.selected = true;
                drawAll();
                break;
            case '+': setMark(current, true); break;
            case '-': setMark(current, false); break;
            case '/':
                for (TMySearchRec& e : list_) e.selected = false;
                drawAll();
                break;
            case 222: break;
            case 223:
                while (!console::keyAvailable()) platform::waitMessage();
                break;
            default: return true;
            }
            return false;
        }
        switch (key.code) {
        case key::up: up(shift, current); break;
        case key::down: down(shift, current); break;
        case key::pageUp:
            for (int n = 0; n < 10; ++n) up(shift, current);
            break;
        case key::pageDown:
            for (int n = 0; n < 10; ++n) down(shift, current);
            break;
        case key::home:
        case key::ctrlPageUp:
            if (shift) {
                current = std::min(current, count() - 1);
                for (int i = 0; i <= current; ++i) list_[i].selected = false;
                sound::speakBeep();
                drawAll();
            }
            current = 0;
            break;
        case key::end:
        case key::ctrlPageDown:
            if (shift) {
                for (int i = std::max(current, 0); i < count(); ++i) list_[i].selected = true;
                sound::speakBeep();
                drawAll();
            }
            current = count() - 1;
            break;
        case 63: {   // F5: the next key is the letter to look for
            std::uint8_t letter = console::getKey();
            if (letter == 0) letter = console::getKey();
            searchLetter = letter;
            search(current, searchLetter);
            break;
        }
        case 98: search(current, searchLetter); break;   // Ctrl+F5: the same letter again
        case key::left:  // Left and Right only spell
        case 77: break;
        default: return true;
        }
        return false;
    }

    // One selection pass: draws the list, speaks the current entry and acts on keys
    // until one ends the pass; returns that key.
    Key pass(int& current) {
        current = std::clamp(current, 0, count() - 1);
        makeVisible(current, true);
        std::uint8_t searchLetter = ' ';
        Key key;   // the pass starts as if a key that does nothing had been pressed
        for (;;) {
            if (names(current)) drawOrdinary(current);
            bool ends = !key.none && act(key, current, searchLetter);
            current = std::clamp(current, -1, count());
            if (!names(current)) {
                sound::speakBeep();
                makeVisible(current, false);
                console::moveCursor(area_.right, area_.bottom);
            } else {
                makeVisible(current, false);
                if (!ends) {
                    drawCurrent(current);
                    console::moveCursor(area_.left, rowOf(current));
                    const platform::FindRecord& entry = list_[current].find;
                    if (key.isExtended(77)) {
                        speech::spellText(entry.name);
                    } else if (key.isExtended(75)) {
                        speech::spellText(entry.shortName);
                    } else {
                        if (list_[current].selected) sound::speakBeep();
                        speech::speakText(entry.name);
                    }
                }
            }
            if (ends) {
                if (!names(current) || key.is(27))
                    current = -1;
                else {
                    drawCurrent(current);
                    console::setForeground(ordinaryColour);
                }
                return key;
            }
            while (sound::isSpeaking() && !console::keyAvailable()) platform::waitMessage();
            key = Key{};
            key.none = false;
            key.first = console::getKey();
            if (key.first == 0) key.code = console::getKey();
        }
    }

private:
    std::vector<TMySearchRec>& list_;
    ListArea& area_;
};

}  // namespace

std::string foldName(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(foldByte(static_cast<std::uint8_t>(c)));
    return out;
}

int pickFromList(std::vector<TMySearchRec>& list, ListArea& area) {
    if (list.empty()) return -1;
    ListView view(list, area);
    int current = 0;
    for (;;) {
        ListView::Key key = view.pass(current);
        if (key.is(9)) return -2;
        if (key.is(27)) return -1;
        if (key.is(13)) return current;
        // Any other key that ends a pass starts a new one: drawn and spoken again.
    }
}

namespace {

// How a browse ended: with a list shown (whatever was picked in it), or why no list
// could be shown.
enum class Browsed { done, noFolder, noFiles };

Browsed browse(int left, int top, int right, int bottom, const std::string& pattern, std::string& result) {
    result.clear();
    const std::string startDirectory = platform::currentDirectory();
    std::size_t split = pattern.find_last_of("/\\");
    std::string directoryPart = split == std::string::npos ? "" : pattern.substr(0, split + 1);
    std::string mask = pattern.substr(directoryPart.size());
    if (!directoryPart.empty() && !platform::setCurrentDirectory(directoryPart)) return Browsed::noFolder;
    const std::string listDirectory = platform::currentDirectory();

    std::vector<TMySearchRec> list = buildList(mask);
    if (list.empty()) {
        platform::setCurrentDirectory(startDirectory);
        return Browsed::noFiles;
    }
    std::stable_sort(list.begin(), list.end(), [](const TMySearchRec& a, const TMySearchRec& b) {
        return foldName(a.find.name) < foldName(b.find.name);
    });

    // The list stays on the screen, and off its bottom-right cell.
    bottom = std::min(bottom, console::screenRows);
    bottom = std::max(bottom, top);
    if (right == console::screenColumns && bottom == console::screenRows) right = console::screenColumns - 1;
    ListArea area;
    area.left = left;
    area.top = top;
    area.right = right;
    area.bottom = bottom;
    area.firstVisible = 0;
    area.lastVisible = area.rows() - 1;
    area.prefix = area.rows() > 1 ? " " : "";
    SavedScreen saved = saveScreen(area);

    int picked = pickFromList(list, area);
    if (picked == -2) {
        result = tabResult;
    } else if (picked >= 0) {
        // A name the code page cannot hold is given by its short name, which opens it.
        const std::string& name = list[static_cast<std::size_t>(picked)].find.pathName();
        if (listDirectory == startDirectory) {
            result = name;
        } else {
            result = listDirectory;
            if (result.empty() || !isSeparator(result.back())) result += platform::pathSeparator;
            result += name;
        }
    }
    list.clear();
    restoreScreen(area, saved);
    platform::setCurrentDirectory(startDirectory);
    return Browsed::done;
}

// A list that cannot be shown is a dead end the user must hear about: the reason
// with the beep, on the field's row, and the question is asked again below it.
void sayNoList(Browsed why, const std::string& pattern, int column, int row) {
    const std::string mask = pattern.substr(pattern.find_last_of("/\\") + 1);
    const bool wholeFolder = mask.empty() || mask == "*.*" || mask == "*";
    const char* reason = why == Browsed::noFolder ? "A pasta não existe"
                         : wholeFolder            ? "A pasta não tem arquivos"
                                                  : "Nenhum arquivo com esse nome";
    console::moveCursor(column, row);
    console::clearToLineEnd();
    sound::speakBeep();
    speech::writelnSpeak(formats::utf8ToCp1252(reason));
}

}  // namespace

void browseFiles(int left, int top, int right, int bottom, const std::string& pattern, std::string& result) {
    browse(left, top, right, bottom, pattern, result);
}

void chooseFile(int height, std::string& path) {
    path.clear();
    const int column = console::cursorColumn();
    std::string again;   // what was typed, when the question is asked again
    for (;;) {
        const int row = console::cursorRow();
        std::string text = again;
        std::uint8_t key = speech::editLineAt(text, column, row, maximumPath, !again.empty());
        again.clear();
        if (key == 27 || (key == 13 && text.empty())) return;
        const std::string typed = text;
        // A leading "~" is the home folder for the list as it is for the answer.
        text = platform::withHomeExpanded(trimmed(text));
        if (!text.empty() && !isSeparator(text.back()) && platform::isDirectory(text)) text += platform::pathSeparator;
        std::size_t split = text.find_last_of("/\\");
        const std::string directoryPart = split == std::string::npos ? "" : text.substr(0, split + 1);
        if (text.empty()) text = "*.*";

        std::string result;
        Browsed browsed = Browsed::done;
        if (key == 13 && text.find('*') == std::string::npos)
            result = text;
        else
            browsed = browse(column, row, console::screenColumns, row + height - 1, text, result);
        if (browsed != Browsed::done) {
            // Giving up here, or answering with the folder alone, would lose what was
            // typed without a word: the field comes back instead, with Enter as with Tab.
            sayNoList(browsed, text, column, row);
            console::moveCursor(column, console::cursorRow());
            again = typed;
            continue;
        }
        if (result == tabResult) {
            // Back to an empty line at the same place.
            sound::speakClick();
            sound::speakClick();
            continue;
        }
        path = hasSeparator(result) ? result : directoryPart + result;
        // The field shows the answer, not the longer text typed before it.
        console::moveCursor(column, row);
        write(cut(path, console::screenColumns - column));
        console::clearToLineEnd();
        console::moveCursor(column, row);
        return;
    }
}

}  // namespace chooser
