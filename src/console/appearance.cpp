#include "console/appearance.h"

#include <cstring>

#include "console/screen.h"
#include "platform/platform.h"

namespace console {

Appearance appearance;

const platform::Rgb colourTable[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255}, {255, 0, 0},     {142, 0, 142},
    {68, 34, 34},    {192, 192, 192}, {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

platform::Rgb colourOf(int index) {
    std::uint8_t entry = appearance.paletteMap[index & 15];
    return entry < 16 ? colourTable[entry] : platform::Rgb{0, 0, 0};
}

void readAppearance() {
    currentAttribute = 0x0F;
    appearance.honourColours = true;
    appearance.blitScroll = false;
    appearance.maximized = false;
    platform::SystemMetrics sm = platform::systemMetrics();
    platform::FontRequest font;
    std::strcpy(font.face, "Lucida Console");
    font.width = static_cast<int>(sm.workArea.width() / 1024.0 * 13);
    font.height = static_cast<int>(sm.workArea.height() / 734.0 * 28);
    font.weight = 700;
    appearance.font = platform::createFont(font);
}

}  // namespace console
