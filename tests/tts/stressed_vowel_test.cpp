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
        // an i between a, e, o and the final vowel is a glide; before a nasal that
        // closes its syllable an i or u is a syllable of its own
        {"praia", 3}, {"ideias", 3}, {"meio", 2}, {"joia", 2}, {"passeiam", 5}, {"saiam", 3},
        {"dia", 2}, {"guia", 3}, {"Maria", 4}, {"ainda", 2}, {"rainha", 3}, {"moinho", 3},
        {"Coimbra", 3}, {"seguinte", 5}, {"quinta", 3}, {"juntos", 2}, {"cuidado", 5},
        // a vowel before the diphthong of a final i is a syllable of its own
        {"goleais", 5}, {"torpedeei", 8}, {"arrazoai", 7}, {"Uruguai", 6}, {"comprei", 6},
    };
    for (const Case& c : cases) EXPECT_EQ(tts::stressedVowel(kalimo::testing::cp(c.word)), c.position) << c.word;
}

}  // namespace
