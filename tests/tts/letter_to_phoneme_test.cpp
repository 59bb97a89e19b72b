#include "tts/letter_to_phoneme.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tts/stressed_vowel.h"
#include "tts_fixture.h"

namespace {

using kalimo::testing::cp;
using Lines = std::vector<std::string>;

Lines phonetize(const tts::LetterRules& rules, const std::string& word, int stressed) {
    Lines list;
    rules.phonetizeWord(cp(word), stressed, list);
    return list;
}

TEST(LetterToPhoneme, MatchesEveryContextSymbol) {
    tts::LetterRules rules;
    // Each rule converts B to "B1" when its contexts match; otherwise the plain rule
    // after it gives "b". Other letters have no rules and are dropped.
    struct Case {
        const char* rule;
        const char* word;
        bool fires;
    } cases[] = {
        {"_(B)", "BA", true},   {"_(B)", "ABA", true},  {"_(B)", "RBA", false}, {"](B)", "OBA", true},
        {"](B)", "ÔBA", true},  {"](B)", "EBA", false}, {"](B)", "BA", false},  {"|(B)", "NBA", true},
        {"|(B)", "SBA", true},  {"|(B)", "LBA", false}, {"#(B)", "ÚBA", true},  {"#(B)", "BA", false},
        {"%(B)", "BA", true},   {"%(B)", "ABA", false}, {"(B)&", "BZA", true},  {"(B)&", "BTA", false},
        {"(B)*T", "BTA", true}, {"(B)*", "BLA", false}, {"(B)*", "B", false},   {"(B)+", "BÉ", true},
        {"(B)+", "BA", false},  {"(B)[", "B", true},    {"(B)[", "BT", true},   {"(B)[", "BH", false},
        {"(B)[", "BA", false},  {"(B)\\%", "BS", true}, {"(B)\\%", "B", true},  {"(B)\\%", "BA", false},
        {"(B)#", "B", false},   {"(B)%", "B", true},    {"(B)%", "BA", false},  {"A(B)", "ABA", true},
        {"A(B)", "aBA", true},  {"(B)A", "Ba", true},   {"(BB)", "ABB", true},  {"(BB)", "AB", false},
    };
    for (const Case& c : cases) {
        rules.loadRuleText(cp(std::string(c.rule) + "=B1|\n(B)=b|\n"));
        Lines out = phonetize(rules, c.word, 0);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], c.fires ? "B1" : "b") << c.rule << " on " << c.word;
    }
}

TEST(LetterToPhoneme, ConvertsWordsWithTheStressMark) {
    tts::LetterRules rules;
    std::string text = "; comment\n\n(CH)=x|\n#(S)#=z|\n(S)=s|\n(A)=a|\n(Á)=a|\n(O)=o|\n(P)=p|\n(C)=k|\n"
                        "(E)\\%=i|\n(E)=e|\n(R)=r|\n(T)=t|\n(X)=k&s|\n()=q|\nnot a rule\n(BBBBBBB)=xyz|\n"
                        "(Q)=abcdefghijklmnopqrstuvwxyz|\n";
    rules.loadRuleText(cp(text));
    kalimo::testing::writeFuzzSeed("nrl-small", cp(text));
    EXPECT_EQ(rules.ruleCount(), 15u);   // lines without a focus are ignored
    EXPECT_EQ(phonetize(rules, "CHÁ", 3), (Lines{"x", ">a", ""}));
    EXPECT_EQ(phonetize(rules, "CASA", tts::stressedVowel("CASA")), (Lines{"k", ">a", "z", "a", ""}));
    EXPECT_EQ(phonetize(rules, "SAPO", 0), (Lines{"s", "a", "p", "o", ""}));
    EXPECT_EQ(phonetize(rules, "ARTE", 0), (Lines{"a", "r", "t", "i", ""}));
    EXPECT_EQ(phonetize(rules, "ARTES", 0), (Lines{"a", "r", "t", "i", "s", ""}));
    EXPECT_EQ(phonetize(rules, "TAXA", 0), (Lines{"t", "a", "k", "s", "a", ""}));
    EXPECT_EQ(phonetize(rules, "HÁ", 2), (Lines{">a", ""}));                     // a letter without a rule is silent
    // Parts longer than their room are cut: a focus to 5 letters, an output to 20
    // characters of which 11 are said.
    EXPECT_EQ(phonetize(rules, "BBBBB", 0), (Lines{"xyz", ""}));
    EXPECT_EQ(phonetize(rules, "Q", 0), (Lines{"abcdefghijk", ""}));
    EXPECT_FALSE(rules.loadRuleFile(kalimo::testing::makeTempDir() + "/none.nrl"));
    EXPECT_EQ(rules.ruleCount(), 0u);
}

TEST(LetterToPhoneme, KeepsTheStressMarkOnAPhoneme) {
    tts::LetterRules rules;
    // An output that begins with "&" at the stressed letter, or holds "&&", would
    // give a line without a phoneme: the mark waits for the next one instead.
    rules.loadRuleText("(A)=&a|\n(B)=b&&c|\n(C)=&|\n");
    EXPECT_EQ(phonetize(rules, "A", 1), (Lines{">a", ""}));
    EXPECT_EQ(phonetize(rules, "B", 0), (Lines{"b", "c", ""}));
    EXPECT_EQ(phonetize(rules, "CA", 1), (Lines{">a", ""}));
    EXPECT_EQ(phonetize(rules, "C", 1), (Lines{""}));
    // However long the word, only one letter takes the mark.
    rules.loadRuleText("(A)=a|\n");
    Lines many = phonetize(rules, std::string(400, 'A'), 1);
    EXPECT_EQ(std::count_if(many.begin(), many.end(), [](const std::string& l) { return l.find('>') != std::string::npos; }), 1);
}

TEST(LetterToPhoneme, FindsExceptionsWithTheirPluralAndM) {
    tts::LetterRules rules;
    std::string text = "casa=kaza|comment\nSEM IGUAL\nCASA=second\ntrem=TREN\n\nLONGA=" + std::string(300, 'b') + "\n";
    rules.loadExceptionText(text);
    kalimo::testing::writeFuzzSeed("exc-small", text);
    EXPECT_EQ(rules.exceptionCount(), 5u);
    EXPECT_EQ(rules.findException("CASA"), "KAZA");
    EXPECT_EQ(rules.findException("CASAS"), "KAZAS");
    EXPECT_EQ(rules.findException("CASASM"), "KAZASM");
    EXPECT_EQ(rules.findException("TRENS"), "TRENS");   // N is not taken off
    EXPECT_EQ(rules.findException("TREMS"), "TRENS");
    EXPECT_EQ(rules.findException("SEM IGUAL"), "SEM IGUAL");
    EXPECT_EQ(rules.findException("MMSS"), "MMSS");
    EXPECT_EQ(rules.findException(""), "");
    EXPECT_EQ(rules.findException("LONGA"), std::string(255 - 6, 'B'));   // the line is read to 255 characters

    std::string many;
    for (std::size_t i = 0; i <= tts::maxExceptions; ++i) many += "W" + std::to_string(i) + "=x\n";
    rules.loadExceptionText(many);
    EXPECT_EQ(rules.exceptionCount(), tts::maxExceptions);
    EXPECT_EQ(rules.findException("W14999"), "X");
    EXPECT_EQ(rules.findException("W15000"), "W15000");
    EXPECT_FALSE(rules.loadExceptionFile(kalimo::testing::makeTempDir() + "/none.exc"));
}

TEST(LetterToPhoneme, TellsUnstressedWords) {
    for (const char* w : {"A", "DE", "POR", "DAS", "DOS", "COM", "NÃO", "SIM"}) EXPECT_TRUE(tts::isUnstressedWord(cp(w))) << w;
    for (const char* w : {"CASA", "MAS", "SOL", "NAO"}) EXPECT_FALSE(tts::isUnstressedWord(cp(w))) << w;
}

TEST(LetterToPhoneme, BuildsThePhonemeListWithPausesAndLiaison) {
    tts::LetterRules rules;
    rules.loadRuleText(cp("(A)=a|\n(Á)=a|\n(S)%=s2|\n(S)=z|\n(C)=k|\n(M)=m|\n(O)=o|\n(R)%=r2|\n(R)=r|\n"));
    rules.loadExceptionText("");
    Lines patterns{"555|",     "565|casa", "555|,",   "555|MAR", "555|AMOR", "555|MAS",
                   "555|AMOR", "555|MAR",  "555|ÁSA", "555| ",   "555|?",    "555|"};
    for (std::string& p : patterns) p = cp(p);
    Lines expected{";555|",  "__",  "",   ";565|casa", "k",  ">a",        "z",  "a",  "",    ";555|,", "_,",
                   ";555|MAR", "m", ">a", "r",         "",   ";555|AMOR", "a",  "m",  ">o",  "r2",     "",
                   ";555|MAS", "m", ">a", "z",         "",   ";555|AMOR", "a",  "m",  ">o",  "r2",     "",
                   ";555|MAR", "m", ">a", "r2",        "",   ";555|ÁSA",  ">a", "z",  "a",   "",       ";555| ",
                   ";555|?",   "_?", ";555|", "__",    "",   "__"};
    for (std::string& e : expected) e = cp(e);
    EXPECT_EQ(rules.buildPhonemeList(patterns), expected);
}

}  // namespace
