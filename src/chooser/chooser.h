// The spoken file chooser: a file named by typing its path, or picked from a spoken,
// sorted list of the folder.
//
// It starts as a line editor at the cursor. Enter takes what was typed; a pattern
// with '*', or leaving the editor with another key (Tab, an arrow, a function key),
// lists the matching files in a rectangle from the cursor down and to the right.
// The list speaks each entry reached, spells names, marks entries for the eye and
// jumps by first letter; the screen under it is put back when it closes. The current
// directory is always as it was found when a call returns.
//
// Texts are code page 1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/directory.h"

namespace chooser {

// One entry of the list.
struct TMySearchRec {
    platform::FindRecord find;
    bool selected = false;   // marked; only for the display
};

// Where the list is drawn (1-based screen columns and rows, inclusive) and which
// entries are visible.
struct ListArea {
    int left = 1, top = 1, right = 80, bottom = 25;
    int firstVisible = 0, lastVisible = 0;
    std::string prefix;   // one blank before each name when the area has more than one row
    int width() const { return right - left + 1; }
    int rows() const { return bottom - top + 1; }
};

// Edits a path at the cursor; `path` is what was typed or picked (a bare name for a
// file of the current directory), or empty when the user gave up. `height` is the
// number of rows the list may use, from the entry line down.
void chooseFile(int height, std::string& path);

// Lists the files that `pattern` matches (its directory part, if any, then a name
// mask matched as a prefix) in the area and lets the user pick one. `result` is the
// picked path (the bare name when the list is of the current directory), "@TAB@"
// when the user pressed Tab, or empty.
void browseFiles(int left, int top, int right, int bottom, const std::string& pattern, std::string& result);

// Runs the list until Enter, Esc or Tab: the index of the entry picked, -1 for Esc or
// for Enter with no entry current, -2 for Tab.
int pickFromList(std::vector<TMySearchRec>& list, ListArea& area);

// The sort key of a name: a..z as A..Z, accented letters as their base letter.
std::string foldName(const std::string& name);

}  // namespace chooser
