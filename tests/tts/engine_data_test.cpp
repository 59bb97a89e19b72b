// The engine's own data files, through the whole front end and through the
// `kalimo preprocess` and `kalimo pho` commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "platform/message_box.h"
#include "tts/letter_to_phoneme.h"
#include "tts/phoneme_timing.h"
#include "tts/preprocessing.h"
#include "tts/prosody.h"
#include "tts/text.h"
#include "tts_fixture.h"
#include "support/ci.h"

namespace {

using kalimo::testing::cp;
using kalimo::testing::engineDataDir;
using kalimo::testing::readFile;
using kalimo::testing::runProgram;
using kalimo::testing::utf8;

class EngineData : public kalimo::testing::WorldTest {
protected:
    tts::FrontEnd frontEnd;
    void SetUp() override {
        WorldTest::SetUp();
        platform::clearShownMessages();
        ASSERT_TRUE(kalimo::testing::loadEngineData(frontEnd));
        ASSERT_TRUE(platform::shownMessages().empty());
    }
    // The phoneme names of a text, blank-separated, the words apart by " | ".
    std::string phonemes(const std::string& text) const {
        std::vector<std::string> list =
            frontEnd.rules.buildPhonemeList(frontEnd.prosody.choosePatterns(frontEnd.prosody.tagWords(tts::preprocessText(cp(text), frontEnd.abbreviations))));
        std::string out;
        for (const std::string& line : list) {
            if (line.empty() || line[0] == ';') {
                if (!out.empty() && out.back() != '|' && line.size() > 5) out += " |";
                continue;
            }
            out += (out.empty() ? "" : " ") + utf8(line);
        }
        return out;
    }
};

TEST_F(EngineData, ReadsPortugueseAsABrazilianWould) {
    struct Case {
        const char* text;
        const char* phonemes;
    } cases[] = {
        {"casa", "__ | ¨k >a ¨z a2 __"},
        {"você", "__ | ¨v o ¨s >e __"},
        {"cidade", "__ | ¨s i ¨d >a ¨dj i __"},
        {"mãe pão", "__ | ¨m >a@ y@ | ¨p >a@ w@ __"},
        {"homens", "__ | >o ¨m e@ y@ s2 __"},
        {"guerra", "__ | ¨g >eh ¨rr a2 __"},
        {"sol", "__ | ¨s >oh w __"},
        {"mar azul", "__ | ¨m >a r | a ¨z >u w __"},
        {"os amigos", "__ | u z | a ¨m >i ¨g u s2 __"},
        {"os olhos", "__ | u s2 | >oh ¨lh u s2 __"},   // a stressed vowel takes no liaison
        {"táxi", "__ | ¨t >a k ¨s i __"},
        {"exame", "__ | e ¨z >a@ ¨m i __"},
        {"quando aqui", "__ | ¨k w >a@ ¨d u | a ¨k >i __"},
    };
    for (const Case& c : cases) EXPECT_EQ(phonemes(c.text), c.phonemes) << c.text;
}

TEST_F(EngineData, ExpandsWhatAReaderMeets) {
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {"O Sr. Silva e a Dra. Ana", "O senhor Silva e a doutora Ana"},
        {"Av. Paulista, 1000, apto. 12", "avenida Paulista, mil  , apartamento doze "},
        {"pág. 3 etc. e tal", "página três  etcétera e tal"},
        {"Tel. 3333-4444", "telefone  três três três três traço quatro quatro quatro quatro "},
        {"Ltda. fundada em 1998", "limitada fundada em mil e novecentos e noventa e oito "},
        {"o 2º lugar", "o segundo  lugar"},
        {"subiu 15,5% em 2025.", "subiu quinze vírgula cinco  porcento  em dois mil e vinte e cinco ."},
        {"em 18/12/2026", "em dezoito de dezembro de dois mil e vinte e seis"},
        {"Acesse www.kalimo.com.br", "Acesse dábliudábliudábliu ponto kalimo ponto com ponto bêérre"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(tts::preprocessText(cp(c.text), frontEnd.abbreviations)), c.words) << c.text;
}

TEST_F(EngineData, UsesOnlyThePhonemesOfTheVoice) {
    std::set<std::string> names;
    for (const std::string& line : tts::splitLines(readFile(std::string(KALIMO_SOURCE_DIR) + "/voices/tts/PHONEMES")))
        if (!line.empty() && line[0] != ';') names.insert(line.substr(0, line.find(' ')));
    ASSERT_EQ(names.size(), 41u);
    for (const std::string& name : names) {
        bool timed = false;
        for (const tts::PhonemeDuration& d : frontEnd.prosody.durationTable()) timed |= d.name == name;
        EXPECT_TRUE(timed) << name << " has no duration";
        EXPECT_LE(name.size(), 2u);
    }
    // Every phoneme a rule writes is one of the voice's.
    for (const std::string& line : tts::splitLines(readFile(engineDataDir() + "portug.nrl"))) {
        std::size_t open = line.find('('), eq = line.find('=', line.find(')')), bar = line.find('|', eq);
        if (line.empty() || line[0] == ';' || open == std::string::npos) continue;
        std::string output = line.substr(eq + 1, bar - eq - 1);
        for (std::size_t start = 0; start <= output.size();) {
            std::size_t amp = output.find('&', start);
            std::string name = output.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            if (!name.empty() && name[0] == tts::syllableMark) name.erase(0, 1);
            if (!output.empty()) {
                EXPECT_TRUE(names.count(name)) << utf8(line);
            }
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
    }
    // With the full diphone list a sentence needs no filler.
    std::vector<std::string> lines = tts::timePhonemes(frontEnd.prosody, 
        frontEnd.rules.buildPhonemeList(frontEnd.prosody.choosePatterns(frontEnd.prosody.tagWords(tts::preprocessText(cp("Bom dia, Ana! Tudo bem?"), frontEnd.abbreviations)))),
        1.0, 0.6);
    for (const std::string& l : lines) EXPECT_TRUE(l != "_ 50" && l != "y 50");
}

// The classes of words the spelling alone does not settle, each through `kalimo pho`:
// the phoneme names of every word, ">" on the one that takes the stressed pitch.
TEST(EngineCommands, ReadTheWordsTheSpellingDoesNotSettle) {
    if (!std::filesystem::exists(std::string(KALIMO_BIN_DIR) + "/kalimo")) KALIMO_SKIP_OR_FAIL_ON_CI("bin/kalimo is not built");
    struct Case {
        const char* word;
        const char* phonemes;
    } cases[] = {
        // an unaccented i between vowels is a glide; in hiatus it is a syllable
        {"praia", "p r >a i a2"}, {"ideia", "i d >eh i a2"}, {"meio", "m >e i u"}, {"saiam", "s a >i a@ w@"},
        {"raiz", "rr a >i s2"}, {"juiz", "j u >i s2"}, {"rainha", "rr a >i nh a2"}, {"ainda", "a >i@ d a2"},
        {"moinho", "m o >i nh u"}, {"álcool", ">a w k oh w"}, {"joia", "j >oh i a2"}, {"areia", "a r >e i a2"},
        // open and closed e, o: verbs against nouns, plurals that open the o
        {"posso", "p >oh s u"}, {"velho", "v >eh lh u"}, {"jovem", "j >oh v e@ y@"}, {"metro", "m >eh t r u"},
        {"fizeram", "f i z >eh r a@ w@"}, {"comeram", "k o m >e r a@ w@"}, {"olho", ">o lh u"},
        {"olha", ">oh lh a2"}, {"ovo", ">o v u"}, {"ovos", ">oh v u s2"}, {"porto", "p >o r2 t u"},
        {"portos", "p >oh r2 t u s2"}, {"jogos", "j >oh g u s2"}, {"nossos", "n >oh s u s2"},
        // a sounded u after g, q; the weak e of futebol; the s of trans-
        {"linguiça", "l i@ g w >i s a2"}, {"pinguim", "p i@ g w >i@"}, {"tranquilo", "t r a@ k w >i l u"},
        {"frequência", "f r e k w >e@ s i a2"}, {"seguinte", "s e g >i@ tx i"}, {"futebol", "f u tx i b >oh w"},
        {"trânsito", "t r >a@ z i t u"}, {"pensar", "p e@ s >a r2"},
        {"cinquenta", "s i@ k w >e@ t a2"}, {"cinqüenta", "s i@ k w >e@ t a2"},   // the number words keep the trema
        // a stressed a before a nasal consonant is nasal; a final -ém is a nasal diphthong
        {"cama", "k >a@ m a2"}, {"banana", "b a n >a@ n a2"}, {"camarão", "k a m a r >a@ w@"},
        {"também", "t a@ b >e@ y@"}, {"têm", "t >e@ y@"},
        // everyday words of computers
        {"site", "s >a y tx i"}, {"email", "i m >e y w"}, {"download", "d a w n l >o w dj i"},
        {"login", "l >oh g i@"}, {"mouse", "m >a w z i"}, {"show", "x >o w"}, {"shopping", "x >oh p i@"},
        {"internet", "i@ t e r2 n >eh tx i"}, {"web", "w >eh b i"}, {"software", "s >oh f tx i w eh r2"},
        {"blog", "b l >oh g i"}, {"online", "o@ l >a y n i"},
    };
    std::string text;
    for (const Case& c : cases) text += std::string(text.empty() ? "" : " ") + c.word;
    std::string dir = kalimo::testing::makeTempDir();
    ASSERT_EQ(runProgram("kalimo", {"pho", text}, {}, dir + "/pho"), 0);
    // word -> its phonemes, from the comment line that opens each word
    std::map<std::string, std::string> read;
    std::string word;
    for (const std::string& line : tts::splitLines(readFile(dir + "/pho"))) {
        if (!line.empty() && line[0] == ';') {
            word = line.substr(1);
            continue;
        }
        std::istringstream fields(line);
        std::string name, duration, position;
        if (word.empty() || !(fields >> name >> duration) || name == "_") continue;
        fields >> position;
        std::string& out = read[word];
        out += std::string(out.empty() ? "" : " ") + (position == "80" ? ">" : "") + name;
    }
    for (const Case& c : cases) EXPECT_EQ(read[c.word], c.phonemes) << c.word;
}

// The tune of each kind of sentence, from the pitch targets the timing step gives.
TEST_F(EngineData, GivesEachKindOfSentenceItsTune) {
    struct Target {
        double hertz;
        bool stressed;
        std::string word;
    };
    auto targets = [this](const std::string& text) {
        std::vector<Target> out;
        std::string word;
        for (const std::string& line : tts::timePhonemes(frontEnd.prosody, 
                 frontEnd.rules.buildPhonemeList(frontEnd.prosody.choosePatterns(frontEnd.prosody.tagWords(tts::preprocessText(cp(text), frontEnd.abbreviations)))), 1.0, 0.6)) {
            if (!line.empty() && line[0] == ';') word = line.substr(1);
            std::istringstream fields(line);
            std::string name;
            int duration = 0, position = 0, hertz = 0;
            if (fields >> name >> duration >> position >> hertz) out.push_back({double(hertz), position == 80, word});
        }
        return out;
    };
    auto semitones = [](double a, double b) { return 12.0 * std::log2(a / b); };
    auto median = [](std::vector<Target> t) {
        std::sort(t.begin(), t.end(), [](const Target& a, const Target& b) { return a.hertz < b.hertz; });
        return t[t.size() / 2].hertz;
    };
    auto lastStressed = [](const std::vector<Target>& t) {
        std::size_t i = t.size() - 1;
        while (i > 0 && !t[i].stressed) --i;
        return i;
    };
    for (const char* text : {"O arquivo foi salvo na pasta de documentos.", "Onde você guardou o arquivo?",
                             "O que você quer fazer agora?"}) {
        // Statements, and questions that open with a question word, fall to a low end.
        std::vector<Target> t = targets(text);
        EXPECT_LE(semitones(t.back().hertz, median(t)), -2.0) << text;
        EXPECT_LT(t[lastStressed(t)].hertz, t[lastStressed(t) - 1].hertz) << text;   // falling onto the nucleus
    }
    for (const char* text : {"Você quer salvar o arquivo?", "Ela mora perto da praia?"}) {
        // A yes/no question rises on its last stressed syllable, the highest of all, and falls after it.
        std::vector<Target> t = targets(text);
        std::size_t nucleus = lastStressed(t);
        EXPECT_GE(semitones(t[nucleus].hertz, median(t)), 2.0) << text;
        for (const Target& other : t) EXPECT_LE(other.hertz, t[nucleus].hertz) << text;
        ASSERT_LT(nucleus + 1, t.size()) << text;
        EXPECT_LT(t.back().hertz, t[nucleus].hertz) << text;
    }
    {
        // A list rises before each comma; an exclamation's nucleus is the highest of all.
        std::vector<Target> beforeComma;
        for (const Target& x : targets("Comprei leite, pão e manteiga.")) if (x.word == "leite") beforeComma.push_back(x);
        ASSERT_EQ(beforeComma.size(), 3u);
        EXPECT_GT(beforeComma[1].hertz, beforeComma[0].hertz);
        EXPECT_GE(beforeComma[2].hertz, beforeComma[1].hertz);
        std::vector<Target> e = targets("O arquivo foi apagado!");
        for (const Target& other : e) EXPECT_LE(other.hertz, e[lastStressed(e)].hertz);
        EXPECT_LE(semitones(e.back().hertz, e[lastStressed(e)].hertz), -6.0);
    }
    {
        // Across a long phrase the accents come down: the first one stands above the last before the nucleus.
        std::vector<Target> t = targets("O sistema leu todos os arquivos da pasta e mostrou a lista completa na tela.");
        std::vector<double> accents;
        for (const Target& x : t)
            if (x.stressed) accents.push_back(x.hertz);
        ASSERT_GE(accents.size(), 4u);
        EXPECT_GE(semitones(accents.front(), accents[accents.size() - 2]), 1.5);
    }
}

// What a reader says for the forms built around numbers, through `kalimo preprocess`:
// the count in agreement with its noun, and the plain reading where the form is not whole.
TEST(EngineCommands, ReadTheFormsBuiltAroundNumbers) {
    if (!std::filesystem::exists(std::string(KALIMO_BIN_DIR) + "/kalimo")) KALIMO_SKIP_OR_FAIL_ON_CI("bin/kalimo is not built");
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        // money
        {"Custa R$ 3,50 hoje.", "Custa três reais e cinqüenta centavos hoje."},
        {"R$ 1,00", "um real"},
        {"R$1,01", "um real e um centavo"},
        {"R$ 0,50", "cinqüenta centavos"},
        {"R$ 10.", "dez reais."},
        {"R$ 1.234,5", "mil e duzentos e trinta e quatro reais e cinqüenta centavos"},
        {"R$ 2,5 milhões", "dois vírgula cinco milhões de reais"},
        {"R$ 1.000.000", "um milhão de reais"},
        {"US$ 1 ou € 2", "um dólar ou dois euros"},
        {"R$ 3,505", "érre cifrão  três vírgula quinhentos e cinco "},
        // clock times and hours
        {"às 10h30", "às dez horas e trinta minutos"},
        {"1h", "uma hora"},
        {"21h05min", "vinte e uma horas e cinco minutos"},
        {"0h01", "zero hora e um minuto"},
        {"22 h", "vinte e duas horas"},
        {"200 h", "duzentas horas"},
        {"30 min", "trinta minutos"},
        {"10h60", "dez agásessenta "},
        {"às 9:15h", "às nove horas e quinze minutos"},
        {"placar 2:15", "placar dois :quinze "},
        // dates
        {"03/01/2027", "três de janeiro de dois mil e vinte e sete"},
        {"1/5/99", "primeiro de maio de noventa e nove"},
        {"31/12/09", "trinta e um de dezembro de zero nove"},
        {"32/01/2027", "trinta e dois  barra zero um  barra dois mil e vinte e sete "},
        {"1/2", "um  barra dois "},
        // the sign of number and ordinals
        {"nº 1.234", "número mil e duzentos e trinta e quatro "},
        {"Nº 5", "número cinco "},
        {"n.º 3", "número três "},
        {"nºs 4 e 5", "números quatro  e cinco "},
        {"2º e 1ª", "segundo  e primeira "},
        // units after a number
        {"1,80 m", "um vírgula oitenta metros"},
        {"75 kg", "setenta e cinco quilos"},
        {"1 kg", "um quilo"},
        {"1 Km.", "um quilômetro."},
        {"3km", "três quilômetros"},
        {"1 cm", "um centímetro"},
        {"500 g", "quinhentos gramas"},
        {"2 l", "dois litros"},
        {"250 ml", "duzentos e cinqüenta mililitros"},
        {"100 km/h", "cem quilômetros por hora"},
        {"1.000.000 m", "um milhão de metros"},
        {"5 MB", "cinco megabaites"},
        {"15%", "quinze  porcento "},
        {"3 mesas", "três  mesas"},
    };
    std::string dir = kalimo::testing::makeTempDir();
    for (const Case& c : cases) {
        ASSERT_EQ(runProgram("kalimo", {"preprocess", c.text}, {}, dir + "/pre"), 0) << c.text;
        EXPECT_EQ(readFile(dir + "/pre"), std::string(c.words) + "\n") << c.text;
    }
}

TEST(EngineCommands, PrintTheRewrittenTextAndThePhonemeLines) {
    if (!std::filesystem::exists(std::string(KALIMO_BIN_DIR) + "/kalimo")) KALIMO_SKIP_OR_FAIL_ON_CI("bin/kalimo is not built");
    std::string dir = kalimo::testing::makeTempDir();
    ASSERT_EQ(runProgram("kalimo", {"preprocess", "O Dr. Silva tem 2 filhos."}, {}, dir + "/pre"), 0);
    EXPECT_EQ(readFile(dir + "/pre"), "O doutor Silva tem dois  filhos.\n");

    ASSERT_EQ(runProgram("kalimo", {"pho", "Olá!", "--speed", "3", "--pitch", "0"}, {}, dir + "/pho"), 0);
    std::string pho = readFile(dir + "/pho");
    EXPECT_NE(pho.find(";Olá\n"), std::string::npos) << pho;
    EXPECT_NE(pho.find("\n_ "), std::string::npos) << pho;
    std::string faster = dir + "/faster";
    ASSERT_EQ(runProgram("kalimo", {"pho", "Olá!", "--speed", "10"}, {}, faster), 0);
    EXPECT_NE(readFile(faster), pho);

    EXPECT_EQ(runProgram("kalimo", {"pho"}, {}, "", dir + "/e1"), 2);
    EXPECT_EQ(runProgram("kalimo", {"pho", "x", "--speed", "11"}, {}, "", dir + "/e2"), 2);
    EXPECT_NE(readFile(dir + "/e2").find("speed is 0 to 10"), std::string::npos);
    EXPECT_EQ(runProgram("kalimo", {"pho", "x", "--data", dir}, {}, "", dir + "/e3"), 1);
    EXPECT_NE(readFile(dir + "/e3").find("portug.nrl cannot be read"), std::string::npos);

    // Without a console the prosody loader's message goes to standard error.
    for (const char* ext : {".nrl", ".exc", ".abr", ".dfn"})
        std::filesystem::copy_file(engineDataDir() + "portug" + ext, dir + "/portug" + ext);
    std::ofstream(dir + "/portug.pro", std::ios::binary) << cp("[DURAÇÃO]\n[CHAVES]\n");
    EXPECT_EQ(runProgram("kalimo", {"pho", "x", "--data", dir}, {}, "", dir + "/e4"), 1);
    EXPECT_NE(readFile(dir + "/e4").find("Prosódia: especificações ausentes\n"), std::string::npos) << readFile(dir + "/e4");
}

}  // namespace
