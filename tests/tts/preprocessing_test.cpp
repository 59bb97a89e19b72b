#include "tts/preprocessing.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "tts_fixture.h"

namespace {

using kalimo::testing::cp;
using kalimo::testing::utf8;

class Preprocessing : public kalimo::testing::WorldTest {
protected:
    tts::Abbreviations abbreviations;
    void SetUp() override {
        WorldTest::SetUp();
        platform::clearShownMessages();
        ASSERT_TRUE(abbreviations.loadAbbreviationsText("SR=senhor\nDR = doutor\n; comment\nR=rua\n", "test"));
    }
};

TEST_F(Preprocessing, RewritesTextAsTheRulesSay) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"12-34", " um dois traço três quatro "},
        {"007", "zero zero sete "},
        {"3,5", "três vírgula cinco "},
        {"3,x", "três ,xis"},
        {"1.000", "mil  "},
        {"1.000 reais", "mil   reais"},
        {"1.5", "um ponto cinco "},
        {"1.0000", "um ponto zero zero zero zero "},
        {"2º", "segundo "},
        {"2ª", "segunda "},
        {"10as. vezes", "décimas  vezes"},
        {"-7", "menos sete "},
        {"a - b", "a , bê"},
        {"CPF", " sêpêéfe"},
        {"Sr. Silva", "senhor Silva"},
        {"sr. Silva", "senhor Silva"},
        {"Dr. Ana", "doutor Ana"},
        {"?", "interrogação"},
        {"arq.txt", "arq ponto têxistê"},
        {"bom...", "bom... "},
        {"fim.", "fim."},
        {"um\tdia\r\nbom", "umdiabom"},
        {"guarda-chuva", "guarda-chuva"},
        {"50%", "cinqüenta  porcento "},
        {"a@b", "a arrôba bê"},
        {"ÀÉ", "ÀÉ"},
        {"Sr.", "Sr."},   // an abbreviation that ends the text is not reached
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(tts::preprocessText(cp(c.in), abbreviations)), c.out) << c.in;
    EXPECT_EQ(tts::preprocessText(std::string(1, '\x7F') + "x", abbreviations), "  xis");
}

TEST_F(Preprocessing, ReadsCardinalsAndOrdinals) {
    struct Case {
        std::uint64_t value;
        const char* words;
    } cardinals[] = {
        {0, "zero"},
        {21, "vinte e um"},
        {100, "cem"},
        {110, "cento e dez"},
        {1000, "mil "},
        {1001, "mil e um"},
        {1520, "mil e quinhentos e vinte"},
        {2500, "dois mil e quinhentos"},
        {1000000, "um milhão "},
        {1200000, "um milhão e duzentos mil "},
        {2000000000, "dois bilhões "},
        {999999999999999ULL, "novecentos e noventa e nove trilhões novecentos e noventa e nove bilhões novecentos e "
                             "noventa e nove milhões novecentos e noventa e nove mil e novecentos e noventa e nove"},
        {1234567890123456ULL, "um dois três quatro cinco seis sete oito nove zero um dois três quatro cinco seis"},
    };
    for (const auto& c : cardinals) EXPECT_EQ(utf8(tts::cardinalWords(c.value)), c.words) << c.value;

    EXPECT_EQ(utf8(tts::ordinalWords('m', 25)), "vigésimo quinto");
    EXPECT_EQ(utf8(tts::ordinalWords('f', 1500)), "milésima quingentésima");
    EXPECT_EQ(utf8(tts::ordinalWords('m', 0)), "zero");
    EXPECT_EQ(utf8(tts::ordinalWords('m', 2000)), "dois mil ");
    EXPECT_EQ(utf8(tts::preprocessText("3os. lugares", abbreviations)), "terceiros  lugares");
    // A run of digits longer than the scale words reach is read digit by digit.
    EXPECT_EQ(utf8(tts::preprocessText("12345678901234567", abbreviations)),
              "um dois três quatro cinco seis sete oito nove zero um dois três quatro cinco seis sete ");
}

TEST_F(Preprocessing, NamesSymbols) {
    EXPECT_EQ(utf8(tts::symbolName('C')), " sê");
    EXPECT_EQ(utf8(tts::symbolName('j')), "jota");
    EXPECT_EQ(utf8(tts::symbolName('J')), "jóta");
    EXPECT_EQ(utf8(tts::symbolName(cp("é")[0])), "É agudo");
    EXPECT_EQ(utf8(tts::symbolName(cp("×")[0])), "vezes");
    for (int c : {0, 31, 127, 160, 221, 223}) EXPECT_EQ(tts::symbolName(static_cast<char>(c)), "") << c;
}

TEST_F(Preprocessing, LoadsAbbreviationFiles) {
    std::string path = kalimo::testing::writeDataFile("x.abr", cp("  pág = página  \nsem igual\n\n;x=y\n"));
    ASSERT_TRUE(abbreviations.loadAbbreviations(path));
    EXPECT_EQ(abbreviations.abbreviationCount(), 2u);
    EXPECT_EQ(utf8(abbreviations.findAbbreviation(cp("PÁG"))), "página");
    EXPECT_EQ(abbreviations.findAbbreviation("sem igual"), "");   // a line without "=" never matches
    EXPECT_EQ(abbreviations.findAbbreviation(""), "");
    EXPECT_FALSE(abbreviations.loadAbbreviations(path + ".missing"));

    // More entries than the table holds: the file is refused, naming the line.
    std::string many;
    for (std::size_t i = 0; i <= tts::maxAbbreviations; ++i) many += "K" + std::to_string(i) + "=x\n";
    EXPECT_FALSE(abbreviations.loadAbbreviationsText(many, "big.abr"));
    EXPECT_EQ(abbreviations.abbreviationCount(), 0u);
    ASSERT_EQ(platform::shownMessages().size(), 1u);
    EXPECT_NE(platform::shownMessages()[0].find("big.abr, linha 2001"), std::string::npos);
    kalimo::testing::writeFuzzSeed("abr-small", "\x01\nSR=senhor\nsem igual\n==\nSr. Silva 12-34 3,5 2\xBA CPF "
                                             "R$ 3,50 10h30 03/01/27 n\xBA 5 75 kg");
}

}  // namespace
