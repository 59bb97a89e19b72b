#include <gtest/gtest.h>

#include "formats/codepage.h"
#include "vocabulary/numbers.h"

using vocabulary::numberToWords;

TEST(NumberToWords, Examples) {
    struct Case {
        std::uint32_t n;
        const char* words;   // UTF-8 here, code page 1252 in the program
    } cases[] = {
        {0, "zero"},
        {1, "um"},
        {16, "dezesseis"},
        {17, "dezessete"},
        {21, "vinte e um"},
        {100, "cem"},
        {101, "cento e um"},
        {110, "cento e dez"},
        {200, "duzentos"},
        {1000, "mil "},
        {1001, "mil e um"},
        {1034, "mil e trinta e quatro"},
        {1100, "mil e cem"},
        {1200, "mil e duzentos"},
        {1234, "mil e duzentos e trinta e quatro"},
        {2005, "dois mil e cinco"},
        {100000, "cem mil "},
        {123456, "cento e vinte e tres mil e quatrocentos e cinquenta e seis"},
        {1000000, "um milhão "},
        {1000001, "um milhão e um"},
        {1001000, "um milhão e um mil "},
        {2300005, "dois milhões trezentos mil e cinco"},
        {1000000000, "um bilhão "},
        {2147483647,
         "dois bilhões cento e quarenta e sete milhões quatrocentos e oitenta e tres mil e seiscentos e quarenta e sete"},
        {4294967295u,
         "quatro bilhões duzentos e noventa e quatro milhões novecentos e sessenta e sete mil e duzentos e noventa e "
         "cinco"},
    };
    for (const Case& c : cases) EXPECT_EQ(formats::cp1252ToUtf8(numberToWords(c.n)), c.words) << c.n;
}

TEST(NumberToWords, SoundNames) {
    using vocabulary::wordSoundName;
    EXPECT_EQ(wordSoundName("dezesseis", false), "_dezesse");
    EXPECT_EQ(wordSoundName("dezessete", false), "_dezeset");
    EXPECT_EQ(wordSoundName("quatrocentos", false), "_quatroc");
    EXPECT_EQ(wordSoundName(formats::utf8ToCp1252("milhão"), false), "_milhao");
    EXPECT_EQ(wordSoundName(formats::utf8ToCp1252("milhões"), false), "_milhoes");
    EXPECT_EQ(wordSoundName("um", true), "_uma");
    EXPECT_EQ(wordSoundName("dois", true), "_duas");
    EXPECT_EQ(wordSoundName("duzentos", true), "_duzento");
    EXPECT_EQ(wordSoundName("um", false), "_um");
}

#include "vocabulary/time_date.h"

TEST(Calendar, WeekdaysOfTheProlepticGregorianCalendar) {
    struct Case {
        int d, m, y, weekday;
    } cases[] = {{2, 1, 2024, 2}, {1, 9, 2000, 5}, {29, 2, 2024, 4}, {1, 1, 1900, 1}, {15, 10, 1582, 5},
                 {1, 1, 1, 1},    {31, 12, 2099, 4}, {1, 3, 2100, 1}, {1, 1, 0, 6}};
    for (const Case& c : cases) EXPECT_EQ(vocabulary::weekdayOf(c.d, c.m, c.y), c.weekday) << c.d << "/" << c.m << "/" << c.y;
}
