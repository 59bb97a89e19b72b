#include "chooser/chooser.h"

#include "console/screen.h"
#include "speech/input.h"

namespace chooser {

void chooseFile(int, std::string& path) {
    path.clear();
    std::string text;
    std::uint8_t key = speech::editLineAt(text, console::cursorColumn(), console::cursorRow(), 255);
    if (key == 27) return;
    // Blanks and control characters around a typed path are never part of it.
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    path = text.substr(first, last - first);
}

}  // namespace chooser
