#include "tts/stressed_vowel.h"

#include <gtest/gtest.h>

#include "tts_fixture.h"

namespace {

TEST(StressedVowel, FollowsTheAccentOrTheRulesOfStress) {
    struct Case {
        const char* word;
        int position;
    } cases[] = {
        {"café", 4}, {"cafés", 4}, {"casa", 2}, {"casas", 2}, {"parque", 2}, {"aqui", 4},
        {"falar", 4}, {"jardim", 5}, {"falam", 2}, {"lua", 2}, {"pai", 2}, {"rtx", 0},
        {"CASA", 2}, {"ÁGUA", 1}, {"guerra", 3}, {"quase", 3}, {"algum", 4}, {"homem", 2},
        {"bom", 2}, {"caju", 4}, {"caqui", 5}, {"seguem", 2}, {"saguão", 5}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tts::stressedVowel(kalimo::testing::cp(c.word)), c.position) << c.word;
}

}  // namespace
