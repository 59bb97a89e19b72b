// A text's lines made a sentence at a time are those of the whole text at once, with
// the voice's own data and with a prosody whose patterns reach across a sentence's
// end.
#include "tts/engine_lines.h"

#include <gtest/gtest.h>

#include "tts_fixture.h"

namespace {

using kalimo::testing::cp;
using Lines = std::vector<std::string>;

// The lines of the text in the pieces they come in.
std::vector<Lines> pieces(tts::FrontEnd& frontEnd, const std::string& text, double pitch, double duration) {
    tts::SpeechLines source(frontEnd, text, pitch, duration);
    std::vector<Lines> out;
    Lines lines;
    while (source.next(lines)) {
        EXPECT_FALSE(lines.empty());
        out.push_back(lines);
        if (source.done()) break;
    }
    EXPECT_TRUE(source.done());
    EXPECT_FALSE(source.next(lines));
    return out;
}

Lines wholeText(const tts::FrontEnd& f, const std::string& text, double pitch, double duration) {
    return tts::timePhonemes(
        f.prosody, f.rules.buildPhonemeList(f.prosody.choosePatterns(f.prosody.tagWords(tts::preprocessText(text, f.abbreviations)))),
        pitch, duration);
}

struct Case {
    const char* text;
    std::size_t pieces;   // one for each sentence that sounds
};

void expectAsWhole(tts::FrontEnd& frontEnd, const Case& c, double pitch = 1.0, double duration = 0.6) {
    std::string text = cp(c.text);
    std::vector<Lines> given = pieces(frontEnd, text, pitch, duration);
    Lines joined;
    for (const Lines& p : given) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, wholeText(frontEnd, text, pitch, duration)) << c.text;
    EXPECT_EQ(given.size(), c.pieces) << c.text;
}

class SentenceLines : public kalimo::testing::WorldTest {
protected:
    tts::FrontEnd frontEnd;
};

TEST_F(SentenceLines, AreTheWholeTextsWithTheVoicesData) {
    ASSERT_TRUE(kalimo::testing::loadEngineData(frontEnd));
    const Case cases[] = {
        {"a", 1},
        {"Olá.", 1},
        {"Bom dia, Ana! Tudo bem?", 2},
        {"Onde você mora? Aqui! E você?? Sim!! Não... Talvez.", 6},
        {"Amar. Azul. Mar azul... ainda?! ! ? sim", 5},
        {". . . ? ! ...", 1},
        {"Sr. Silva pagou R$ 1.000,50 em 3.2.2024. Às 10h30. Dr. Souza, 2º lugar.", 0},
        {"   Frase com brancos.    Outra.   ", 2},
        {"Um.Dois.Três?Quatro!Cinco", 3},   // a full stop between letters is read
        {"(Entre parênteses.) \"Aspas.\" Ponto; vírgula: fim.", 0},
    };
    for (const Case& c : cases) {
        if (c.pieces == 0) {
            // However the rewriting reads the abbreviations and numbers, the lines are the whole text's.
            std::string text = cp(c.text);
            Lines joined;
            for (const Lines& p : pieces(frontEnd, text, 1.0, 0.6)) joined.insert(joined.end(), p.begin(), p.end());
            EXPECT_EQ(joined, wholeText(frontEnd, text, 1.0, 0.6)) << c.text;
        } else {
            expectAsWhole(frontEnd, c);
        }
    }
}

TEST_F(SentenceLines, TakePatternsAndEdgesFromAcrossTheCut) {
    frontEnd.rules.loadRuleText(cp("(A)=a|\n(B)=b|\n(O)=o|\n(M)=m|\n(R)%=r2|\n(R)=r|\n(S)%=s2|\n(S)=z|\n(QU)=k|\n(E)=e|\n"));
    frontEnd.rules.loadExceptionText("");
    ASSERT_TRUE(frontEnd.abbreviations.loadAbbreviationsText("", "none"));
    // The pause that opens a sentence takes its pattern from the sentence's end before
    // and its first word after; "?" continues from the pattern before.
    ASSERT_TRUE(frontEnd.prosody.loadProsodyText(cp("[DURAÇÃO]\na=100\nb=80\no=90\nm=70\n__=220\n_.=300\n_?=310\n_!=320\n"
                                        "_[=0\n_]=125\n[CHAVES]\nQUEM=QU\n[PROSÓDIA]\n"
                                        "TABHERTZ=0,72,79,86,93,100,108,116,125,145\nDECLINAÇÃO=6,15\n"
                                        "..|--|QU=?86\n??|--|=?55\n|--|XX=471\n|--|=005\nXX|..|--=639\n"
                                        "||..=622\n|QU|=686\n=?65\n")));
    // Every pair but a-b: a filler between them.
    std::string diphones;
    for (const char* left : {"_", "a", "b", "o", "m", "r", "r2", "s2", "z", "k", "e"})
        for (const char* right : {"_", "a", "b", "o", "m", "r", "r2", "s2", "z", "k", "e", "y"})
            if (std::string(left) + right != "ab") diphones += std::string(left) + " " + right + "\n";
    frontEnd.prosody.loadDiphoneListText(diphones);
    const Case cases[] = {
        {"BOA. QUEM? ABRA", 3},
        {". . BOA AMAR ABO. MAS? ? ! . .", 2},
        {"AMOR. OBA... BOA?! QUEM. MAR", 5},
        {"MAR. ABA. ", 2},
        {"AB.", 1},
    };
    for (const Case& c : cases) {
        expectAsWhole(frontEnd, c);
        expectAsWhole(frontEnd, c, 2.0, 0.133);
    }
}

TEST(SentenceCut, IsWhereTheTaggingOpensASentence) {
    struct Cut {
        const char* text;
        std::size_t from, at;
    };
    constexpr std::size_t none = std::string::npos;
    const Cut cuts[] = {
        {"a. b", 0, 2},     {"a.b", 0, 2},   {"a... b", 0, 4},  {"a ? ! ? b", 0, 7}, {"a ?. b", 0, 3},
        {"a. ", 0, none},   {"a.", 0, none}, {"a, b", 0, none}, {"a. b. c", 2, 5},  {". b", 0, 1},
        {"a?!b", 0, 3},     {"", 0, none},
    };
    for (const Cut& c : cuts) EXPECT_EQ(tts::sentenceCut(c.text, c.from), c.at) << c.text << " from " << c.from;
}

}  // namespace
