// The console's appearance settings, read once when the window opens from the
// KALIMO.INI of the Windows directory: colour remapping, starting colours, fixed
// colours, scrolling by blit, placement, magnifier zoom, braille mode and the font.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace console {

struct Appearance {
    std::uint8_t paletteMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool honourColours = true;
    bool blitScroll = false;
    bool maximized = false;
    int brailleMode = 0;
    int zoomFactor = 2;
    platform::FontHandle font = 0;
};
extern Appearance appearance;

// The 16 fixed colours a colour index selects after paletteMap.
extern const platform::Rgb colourTable[16];
platform::Rgb colourOf(int index);   // colourTable[paletteMap[index]]; black beyond the table

// Integers in settings: blanks, an optional sign, decimal digits or hexadecimal after
// $ or 0x; the value of the valid leading part, invalid when anything follows it.
struct IntegerValue {
    int value = 0;
    bool valid = false;
};
IntegerValue toInteger(const std::string& text);

// Sets currentAttribute and the appearance from the settings; creates the font.
void readAppearance();

}  // namespace console
