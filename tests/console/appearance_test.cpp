#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/appearance.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "support/own_windows_directory.h"

using namespace console;
using namespace kalimo::testing;
namespace hl = platform::headless;

class AppearanceTest : public OwnWindowsDirectoryTest {
protected:
    void settings(const std::string& text) {
        std::ofstream(windir + "/KALIMO.INI") << text;
        readAppearance();
    }
};

TEST_F(AppearanceTest, IntegerConversion) {
    struct Case {
        const char* text;
        int value;
        bool valid;
    } cases[] = {{"15", 15, true}, {"  -3", -3, true}, {"+7", 7, true}, {"$1E", 30, true}, {"0x1f", 31, true},
                 {"12abc", 12, false}, {"x", 0, false}, {"", 0, false}, {"4 ", 4, false}, {"99999999999999999999", 0, true}};
    for (const Case& c : cases) {
        IntegerValue v = toInteger(c.text);
        if (std::string(c.text) != "99999999999999999999") {
            EXPECT_EQ(v.value, c.value) << c.text;
        }
        EXPECT_EQ(v.valid, c.valid) << c.text;
    }
}

TEST_F(AppearanceTest, DefaultsWithoutAFile) {
    readAppearance();
    EXPECT_EQ(currentAttribute, 0x0F);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(appearance.paletteMap[i], i);
    EXPECT_TRUE(appearance.honourColours);
    EXPECT_FALSE(appearance.blitScroll);
    EXPECT_EQ(appearance.zoomFactor, 2);
    EXPECT_EQ(appearance.brailleMode, 0);
    EXPECT_TRUE(appearance.maximized);   // CANTOTELA defaults to SIM
    // The headless work area is 1024 x 738: the rules give 13 x 28, but 80 columns of 13
    // and the frame (1048 pixels) would not fit its width, so the cells are 12 wide.
    auto m = platform::fontMetrics(appearance.font);
    EXPECT_EQ(m.averageWidth, 12);
    EXPECT_EQ(m.height, 28);
}

TEST_F(AppearanceTest, ColourTables) {
    settings("[VIDEO]\nTABCORES=0,4\n");
    EXPECT_EQ(appearance.paletteMap[1], 4);
    EXPECT_EQ(appearance.paletteMap[2], 2);
    settings("[VIDEO]\nTABCORES= 0, 4, 2 ,9\n");
    EXPECT_EQ(appearance.paletteMap[1], 4);
    EXPECT_EQ(appearance.paletteMap[3], 9);
    EXPECT_EQ(appearance.paletteMap[4], 4);
    settings("[VIDEO]\nTABCORES=x,5\n");
    EXPECT_EQ(appearance.paletteMap[0], 0);
    EXPECT_EQ(appearance.paletteMap[1], 4);   // the list stopped at x; earlier values stay
}

TEST_F(AppearanceTest, SwitchesAndStartingColours) {
    settings("[VIDEO]\nCORFUNDO=1\nCORLETRA=14\nCORESFIXAS=sim\nLENTO=S\nAMPLIF=4\nCANTOTELA=nao\n[BRAILLE]\nMODO=2\n");
    EXPECT_EQ(currentAttribute, 0x1E);
    EXPECT_FALSE(appearance.honourColours);
    EXPECT_TRUE(appearance.blitScroll);
    EXPECT_EQ(appearance.zoomFactor, 4);
    EXPECT_FALSE(appearance.maximized);
    EXPECT_EQ(appearance.brailleMode, 2);
    settings("[VIDEO]\nAMPLIF=0\nCORLETRA=\n[BRAILLE]\nMODO=3\n");
    EXPECT_EQ(appearance.zoomFactor, 2);
    EXPECT_EQ(currentAttribute, 0x07);   // an empty CORLETRA keeps the built-in 7
    EXPECT_EQ(appearance.brailleMode, 3);   // the keyboard turns 3 into mode 1 when the window opens
}

TEST_F(AppearanceTest, FontSizeFromTheSettingsShrinksToFitTheWorkArea) {
    // The headless work area is 1024 x 738 with a frame of 4 and a caption of 20: at most
    // (1024 - 8) / 80 = 12 wide and (738 - 8 - 20) / 25 = 28 high.
    struct Case {
        const char* settings;
        int width, height;
    } cases[] = {
        {"LARGURALETRA=10\nALTURALETRA=20\n", 10, 20},
        {"LARGURALETRA=12\nALTURALETRA=28\n", 12, 28},
        {"LARGURALETRA=20\nALTURALETRA=40\n", 12, 28},
        {"LARGURALETRA=18\nALTURALETRA=20\n", 12, 20},
        {"LARGURALETRA=0\nALTURALETRA=60\n", 12, 28},   // 0: the face's own width, here half the height
    };
    for (const Case& c : cases) {
        settings(std::string("[VIDEO]\n") + c.settings);
        auto m = platform::fontMetrics(appearance.font);
        EXPECT_EQ(m.averageWidth, c.width) << c.settings;
        EXPECT_EQ(m.height, c.height) << c.settings;
    }
}

TEST_F(AppearanceTest, TheWindowOpensWithTheSettings) {
    std::ofstream(windir + "/KALIMO.INI") << "[VIDEO]\nCORFUNDO=1\nCORLETRA=14\nTABCORES=0,4\n[BRAILLE]\nMODO=3\n";
    writeText("x");
    EXPECT_EQ(screenAttrAt(1, 1), 0x1E);
    EXPECT_EQ(hl::surface().at(0, 0).bg, colourTable[4]);   // blue remapped to red
    EXPECT_EQ(brailleMode(), 1);
    EXPECT_FALSE(hl::soundLoops().empty());   // announced with its tones
}
