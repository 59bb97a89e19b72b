#include "tts/prosody.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "tts_fixture.h"

namespace {

using kalimo::testing::cp;
using kalimo::testing::utf8;

const std::string header = "[DURAÇÃO]\na=100\n_,=250\n[CHAVES]\nde=fn\n[PROSÓDIA]\n";

class Prosody : public kalimo::testing::WorldTest {
protected:
    tts::Prosody prosody;
    void SetUp() override {
        WorldTest::SetUp();
        platform::clearShownMessages();
    }
    std::string lastMessage() const {
        return platform::shownMessages().empty() ? "" : utf8(platform::shownMessages().back());
    }
};

TEST_F(Prosody, ReadsTheThreeSectionsInAnyOrder) {
    std::string file = cp("; comment\n[PROSÓDIA]\nhertz=200\nTABHERTZ=0, 10,20,30,40,50,60,70,80,90,99\n"
                          "--|XX|=665\n|FN|XX=?44\n[CHAVES]\n* comment\n  quem = qu \nde=FN\n[DURAÇÃO]\n"
                          "a=100\n  e  = 80 \nxyz=70\n");
    ASSERT_TRUE(prosody.loadProsody(kalimo::testing::writeDataFile("p.pro", file)));
    EXPECT_EQ(prosody.baseFrequency(), 200);
    EXPECT_EQ(prosody.pitchLevel('1'), 10);
    EXPECT_EQ(prosody.pitchLevel('9'), 90);
    EXPECT_EQ(prosody.pitchLevel('?'), 0);
    ASSERT_EQ(prosody.durationTable().size(), 3u);
    EXPECT_EQ(prosody.durationTable()[1].name, "e");
    EXPECT_EQ(prosody.durationTable()[1].milliseconds, 80);
    EXPECT_EQ(prosody.durationTable()[2].name, "xy");
    EXPECT_EQ(prosody.findKey("Quem"), "QU");
    EXPECT_EQ(prosody.findKey("DE"), "FN");
    EXPECT_EQ(prosody.findKey("casa"), "");
    ASSERT_EQ(prosody.patternTable().size(), 2u);
    EXPECT_EQ(prosody.patternTable()[1].previousKey, "");
    EXPECT_EQ(prosody.patternTable()[1].ownKey, "FN");
    EXPECT_EQ(prosody.patternTable()[1].nextKey, "XX");
    EXPECT_TRUE(platform::shownMessages().empty());
    kalimo::testing::writeFuzzSeed("pro-sections", file);

    // A blank before "=" makes a pattern line of it, not a frequency.
    ASSERT_TRUE(prosody.loadProsodyText(cp(header + "HERTZ = 200\n")));
    EXPECT_EQ(prosody.baseFrequency(), 230);
    ASSERT_EQ(prosody.patternTable().size(), 1u);
    EXPECT_EQ(prosody.patternTable()[0].previousKey, "HER");
    EXPECT_EQ(prosody.patternTable()[0].pattern, "200");
}

TEST_F(Prosody, RefusesBrokenFilesWithAMessage) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[CHAVES]\n[PROSÓDIA]\n", "Duração dos difones errada ou ausente"},
        {"[DURAÇÃO]\n[PROSÓDIA]\n", "Prosódia: palavras chaves ausentes"},
        {"[DURAÇÃO]\n[CHAVES]\n", "Prosódia: especificações ausentes"},
        {"[DURAÇÃO]\nab\n[CHAVES]\n[PROSÓDIA]\n", "Configuração da prosódia: fonema errado: ab"},
        {"[DURAÇÃO]\n[CHAVES]\nsem chave\n[PROSÓDIA]\n", "Configuração da prosódia: chave errada: sem chave"},
        {"[DURAÇÃO]\n[CHAVES]\nde=f\n[PROSÓDIA]\n", "Configuração da prosódia: chave errada: de=f"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|XX|\n", "Configuração da prosódia: chave errada: |XX|"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|XX|=5?5\n", "Configuração da prosódia: padrão errado (linha 4): |XX|=5?5"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|XX|=55\n", "Configuração da prosódia: padrão errado (linha 4): |XX|=55"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=1,2,3\n",
         "Configuração da prosódia: TABHERTZ precisa de dez números (linha 4): TABHERTZ=1,2,3"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=1,2,3,4,5,6,7,8,9,x\n",
         "Configuração da prosódia: TABHERTZ precisa de dez números (linha 4): TABHERTZ=1,2,3,4,5,6,7,8,9,x"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nHERTZ=alto\n", "Configuração da prosódia: frequência errada (linha 4): HERTZ=alto"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nDECLINAÇÃO=8\n",
         "Configuração da prosódia: DECLINAÇÃO precisa de dois números (por segundo, no máximo até 90) (linha 4): "
         "DECLINAÇÃO=8"},
        {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\ndeclinação=8,95\n",
         "Configuração da prosódia: DECLINAÇÃO precisa de dois números (por segundo, no máximo até 90) (linha 4): "
         "declinação=8,95"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(prosody.loadProsodyText(cp(c.text))) << c.text;
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_TRUE(prosody.durationTable().empty() && prosody.keyTable().empty() && prosody.patternTable().empty());
    }
    EXPECT_FALSE(prosody.loadProsody(kalimo::testing::makeTempDir() + "/none.pro"));
    EXPECT_EQ(lastMessage(), "Configuração da prosódia não foi achada");

    // A duration that is not a number shows the message, takes 100 and the load goes on.
    platform::clearShownMessages();
    EXPECT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\na=longo\n[CHAVES]\n[PROSÓDIA]\n")));
    EXPECT_EQ(lastMessage(), "Configuração da prosódia: fonema errado: a=longo");
    EXPECT_EQ(prosody.durationTable().at(0).milliseconds, 100);

    std::string many = "[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n";
    for (std::size_t i = 0; i <= tts::maxPatterns; ++i) many += "|XX|=555\n";
    EXPECT_FALSE(prosody.loadProsodyText(cp(many)));
    EXPECT_EQ(lastMessage(), "Configuração da prosódia: padrões demais (linha 304): |XX|=555");
}

TEST_F(Prosody, TagsWordsAndChoosesPatterns) {
    ASSERT_TRUE(prosody.loadProsodyText(cp(header + "--|XX|=665\n|FN|=?44\n|XX|?" "?=478\n")));
    EXPECT_EQ(prosody.tagWords("Bom dia, Ana!"),
              (std::vector<std::string>{"[--]", "[XX]Bom", "[XX]dia", "[,,],", "[XX]Ana", "[!!]!", "[--]"}));
    EXPECT_EQ(prosody.tagWords("..."), (std::vector<std::string>{"[--]", "[.-].", "[--]"}));
    // A run of question or exclamation marks ends one sentence, not one each.
    EXPECT_EQ(prosody.tagWords("Ana??? ?! ?? Sim"),
              (std::vector<std::string>{"[--]", "[XX]Ana", "[?" "?]?", "[--]", "[XX]Sim"}));
    EXPECT_EQ(prosody.tagWords("  "), (std::vector<std::string>{"[--]"}));

    EXPECT_EQ(prosody.choosePatterns(prosody.tagWords("Casa de Ana?")),
              (std::vector<std::string>{"555|", "665|Casa", "544|de", "478|Ana", "555|?", "555|"}));
    // "?" continues from the end of the word before; before the first word, from 5.
    ASSERT_TRUE(prosody.loadProsodyText(cp(header + "|AA|=452\n=?37\n")));
    EXPECT_EQ(prosody.choosePatterns({"[AA]um", "[XX]dois"}), (std::vector<std::string>{"452|um", "237|dois"}));
    EXPECT_EQ(prosody.choosePatterns({"[XX]um"}), (std::vector<std::string>{"537|um"}));
}

TEST_F(Prosody, DeclinesAcrossAPhraseOnlyWhenTheFileSaysSo) {
    ASSERT_TRUE(prosody.loadProsodyText(cp(header)));
    EXPECT_EQ(prosody.declinationFactor(5000), 1.0);
    ASSERT_TRUE(prosody.loadProsodyText(cp(header + "declinação= 10, 25\n")));   // upper-cased, numbers trimmed
    EXPECT_TRUE(prosody.patternTable().empty());
    EXPECT_EQ(prosody.declinationFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(prosody.declinationFactor(1000), 0.9);
    EXPECT_DOUBLE_EQ(prosody.declinationFactor(2000), 0.8);
    EXPECT_DOUBLE_EQ(prosody.declinationFactor(9000), 0.75);   // no further than the most
    ASSERT_TRUE(prosody.loadProsodyText(cp(header)));          // every load starts without
    EXPECT_EQ(prosody.declinationFactor(2000), 1.0);
}

TEST_F(Prosody, TagsTheEndOfAQuestionThatOpensWithAQuestionWord) {
    ASSERT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\n[CHAVES]\nonde=QU\nque=QF\no=FN\nde=FN\n[PROSÓDIA]\n")));
    struct Case {
        const char* text;
        const char* lastKey;   // of the question mark, or of the last mark
    } cases[] = {
        {"Onde fica?", "?Q"},          {"O que houve?", "?Q"},   {"De onde vem?", "?Q"},
        {"Você sabe onde fica?", "??"}, {"Fica perto?", "??"},    {"Onde fica.", ".."},
        {"Fica. Onde?", "?Q"},          {"Onde? Fica aqui?", "??"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tagged = prosody.tagWords(cp(c.text));
        ASSERT_GE(tagged.size(), 2u);
        EXPECT_EQ(tagged[tagged.size() - 2].substr(1, 2), c.lastKey) << c.text;
    }
}

TEST_F(Prosody, ReadsTheDiphoneList) {
    std::string text = "; comment\n! too\n\n  a e 120 35\np-A\nr2\t_\nm\n%$\n";
    prosody.loadDiphoneListText(text);
    kalimo::testing::writeFuzzSeed("dfn-small", text);
    EXPECT_EQ(prosody.diphoneCount(), 5u);
    EXPECT_TRUE(prosody.hasDiphone("a-e"));
    EXPECT_TRUE(prosody.hasDiphone("A-E"));
    EXPECT_TRUE(prosody.hasDiphone("p-a"));
    EXPECT_TRUE(prosody.hasDiphone("r2-_"));
    EXPECT_TRUE(prosody.hasDiphone("m-"));
    EXPECT_TRUE(prosody.hasDiphone("-"));   // a line without a name
    EXPECT_FALSE(prosody.hasDiphone("e-a"));
    EXPECT_FALSE(prosody.loadDiphoneList(kalimo::testing::makeTempDir() + "/none.dfn"));
    EXPECT_EQ(prosody.diphoneCount(), 0u);
}

}  // namespace
