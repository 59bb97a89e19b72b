#include "console/appearance.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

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

namespace {
constexpr const char* file = "KALIMO.INI";   // the copy in the Windows directory only

std::string setting(const char* section, const char* key, const char* fallback, unsigned size = 80) {
    return platform::getProfileString(section, key, fallback, size, file);
}

bool yes(const std::string& value) { return !value.empty() && (value[0] == 'S' || value[0] == 's'); }

// The whole grid, with the window's frame, must fit the work area, or the last rows
// and the prompt on them fall off the screen: a font too large for it (set by hand,
// or from the rules on a screen they do not suit) is made again with smaller cells.
void fitToWorkArea(platform::FontRequest request, const platform::SystemMetrics& sm) {
    int widest = std::max(1, (sm.workArea.width() - 2 * sm.frameWidth) / screenColumns);
    int tallest = std::max(1, (sm.workArea.height() - 2 * sm.frameHeight - sm.captionHeight) / screenRows);
    platform::FontMetrics m = platform::fontMetrics(appearance.font);
    int width = m.averageWidth, height = m.height + m.externalLeading;
    if (!appearance.font || (width <= widest && height <= tallest)) return;
    request.width = std::min(width, widest);
    request.height = std::min(height, tallest);
    if (platform::FontHandle smaller = platform::createFont(request)) {
        platform::deleteFont(appearance.font);
        appearance.font = smaller;
    }
}
}  // namespace

IntegerValue toInteger(const std::string& text) {
    IntegerValue v;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::size_t digitsStart = i;
    long long value = 0;
    for (; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        int digit = std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10 : -1;
        if (digit < 0) break;
        if (value < (1LL << 40)) value = value * base + digit;   // bounded: a long text cannot overflow
    }
    v.value = static_cast<int>(negative ? -value : value);
    v.valid = i > digitsStart && i == text.size();
    return v;
}

void readAppearance() {
    appearance.honourColours = true;
    appearance.blitScroll = false;
    appearance.maximized = false;
    int background = 0, foreground = 7;

    platform::SystemMetrics sm = platform::systemMetrics();
    int workWidth = sm.workArea.width(), workHeight = sm.workArea.height();

    std::string list = setting("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15") + ",";
    for (int i = 0; i < 16; ++i) {
        std::size_t comma = list.find(',');
        if (comma == std::string::npos) break;
        std::string entry = list.substr(0, comma);
        std::size_t b = entry.find_first_not_of(' '), e = entry.find_last_not_of(' ');
        entry = b == std::string::npos ? std::string() : entry.substr(b, e - b + 1);
        IntegerValue v = toInteger(entry);
        appearance.paletteMap[i] = static_cast<std::uint8_t>(v.value & 0xFF);
        if (!v.valid) break;
        list.erase(0, comma + 1);
    }

    if (yes(setting("VIDEO", "CORESFIXAS", "N"))) appearance.honourColours = false;
    if (yes(setting("VIDEO", "LENTO", "N"))) appearance.blitScroll = true;
    if (std::string v = setting("VIDEO", "CORFUNDO", "0"); !v.empty()) background = toInteger(v).value;
    if (std::string v = setting("VIDEO", "CORLETRA", "15"); !v.empty()) foreground = toInteger(v).value;
    currentAttribute = static_cast<std::uint8_t>((background * 16) | foreground);

    if (std::string v = setting("BRAILLE", "MODO", "0"); !v.empty()) appearance.brailleMode = static_cast<unsigned char>(v[0]) & 3;
    if (std::string v = setting("VIDEO", "AMPLIF", "2", 2); !v.empty()) appearance.zoomFactor = static_cast<unsigned char>(v[0]) & 7;
    if (appearance.zoomFactor == 0) appearance.zoomFactor = 2;
    // A maximized console is asked for with S or SIM; anything else keeps it normal.
    if (std::string v = setting("VIDEO", "CANTOTELA", "SIM"); !v.empty()) {
        std::string upper;
        for (char c : v) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        appearance.maximized = upper == "S" || upper == "SIM";
    }

    platform::FontRequest font;
    std::string face = setting("VIDEO", "FONTE", "Lucida Console");
    std::strncpy(font.face, face.c_str(), sizeof font.face - 1);
    std::string width = setting("VIDEO", "LARGURALETRA", "");
    std::string height = setting("VIDEO", "ALTURALETRA", "");
    font.width = width.empty() ? static_cast<int>(workWidth / 1024.0 * 13) : toInteger(width).value;
    font.height = height.empty() ? static_cast<int>(workHeight / 734.0 * 28) : toInteger(height).value;
    // The weight is honoured: its default gives a bold face, easier to read with low vision.
    std::string weight = setting("VIDEO", "PESOLETRA", "700");
    font.weight = weight.empty() ? 0 : toInteger(weight).value;
    if (appearance.font) platform::deleteFont(appearance.font);
    appearance.font = platform::createFont(font);
    fitToWorkArea(font, sm);
}

}  // namespace console
