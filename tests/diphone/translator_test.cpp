// The translator: text preparation, stress marking, exceptions, the context rules
// with every context symbol, the loaders on good and bad files, and our Brazilian
// Portuguese rule and exception files on the contexts they cover.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "diphone/translator.h"
#include "formats/codepage.h"
#include "platform/directory.h"

namespace {

namespace fs = std::filesystem;

std::string cp(const char* utf8) { return formats::utf8ToCp1252(utf8); }

// A translator of a test's own, which its cases load and ask.
class WithTranslator : public ::testing::Test {
protected:
    // Loads a rule text and (optionally) an exception text.
    void useRules(const std::string& rules, const std::string& exceptions = "") {
        translator.loadRulesText(rules);
        translator.loadExceptionsText(exceptions);
    }
    std::string translateText(const std::string& text) const { return translator.translateText(text); }
    diphone::Translator translator;
};
using TranslateText = WithTranslator;
using Exceptions = WithTranslator;
using Rules = WithTranslator;
using RuleLoader = WithTranslator;

// Rules that copy each letter and mark, so that stress and exceptions show.
std::string copyRules() {
    std::string rules;
    for (char c = 'A'; c <= 'Z'; ++c) {
        rules += '(';
        rules += c;
        rules += ")=";
        rules += static_cast<char>(c - 'A' + 'a');
        rules += "|\n";
    }
    // ` and ~ lie outside the chains: they are read with the vowel before them.
    for (const char* mark : {"'", "^"}) rules += std::string("(") + mark + ")=" + mark + "|\n";
    return "(A~)=a~|\n(O~)=o~|\n" + rules;
}

// <build>/fuzz-seeds/rules/NAME: an input for the rule-loader fuzz target (rule
// file, exception file and text, separated by "\n==\n").
void seedFuzzer(const std::string& name, const std::string& rules, const std::string& exceptions,
                const std::string& text) {
    fs::path dir = fs::path(KALIMO_BIN_DIR).parent_path() / "fuzz-seeds" / "rules";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec) std::ofstream(dir / name, std::ios::binary) << rules << "\n==\n" << exceptions << "\n==\n" << text;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path tempFile(const std::string& name, const std::string& contents) {
    fs::path path = fs::temp_directory_path() / ("kalimo_translator_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

TEST(PreTranslate, AccentsAndSpecialLetters) {
    struct Case {
        const char* text;   // UTF-8 here
        std::string prepared;
    } cases[] = {
        {"ç Ç", "ss ss"},
        {"ñ", "nh"},
        {"ã", "a~"},
        {"ÁÉÍÓÚ", "a'e'i'o'u'"},
        {"àâêôõ", "a`a^e^o^o~"},
        {"ëü", "e\"u\""},
        {"Wagner", "uagner"},
        {"w", "w"},
        {"y", "y"},
        {"Yara yy", "iara ii"},
        {"d'água", "da'gua"},
        {"o'", "o'"},
        {"a\tb", std::string("a \x01 b")},
        {"×", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(diphone::preTranslate(cp(c.text)), c.prepared) << c.text;
    // Positions of the Portuguese DOS code page, and bytes without a reading.
    EXPECT_EQ(diphone::preTranslate("\x87\x81\xA4\x85"), "ssu\"nha`");
    EXPECT_EQ(diphone::preTranslate(std::string("\x9B") + "\xFF"), std::string(" \x01  \x01 "));
    EXPECT_EQ(diphone::preTranslate(std::string("a\0b", 3)), std::string("a \x01 b"));
}

TEST(MarkStress, FromTheEnding) {
    struct Case {
        const char* word;
        const char* marked;
    } cases[] = {
        {"casa", "cAsa"},       {"menino", "menIno"}, {"cantar", "cantAr"},  {"jardim", "jardIm"},
        {"rainha", "raInha"},   {"seguida", "seguIda"}, {"aqui", "aquI"},    {"quais", "quAis"},
        {"sol", "sOl"},         {"bom", "bom"},       {"cantam", "cAntam"},  {"falaram", "falAram"},
        {"homens", "hOmens"},   {"caindo", "caIndo"}, {"cantou", "cantOu"},  {"saia", "sAia"},
        {"cantariam", "cantarIam"}, {"tatu", "tatU"}, {"guerra", "guErra"},  {"juiz", "juIz"},
        // The silent u of que, gue is not the stressed vowel.
        {"toque", "tOque"},     {"galguem", "gAlguem"}, {"indiquem", "indIquem"}, {"pagues", "pAgues"},
        {"seguia", "seguIa"},   {"algum", "algUm"},
        // A decision reached at the first letter marks too, and an i or u opening
        // the word before its last vowel is the stressed one.
        {"ele", "Ele"},         {"uva", "Uva"},       {"pinta", "pInta"},    {"ana", "Ana"},
        {"silva", "sIlva"},     {"liga", "lIga"},     {"litros", "lItros"},  {"numa", "nUma"},
        {"busca", "bUsca"},     {"ia", "Ia"},         {"ovo", "Ovo"},
    };
    for (const Case& c : cases) {
        std::string w = c.word;
        int vowels = 0;
        for (char ch : w) vowels += std::string("aeiou").find(ch) != std::string::npos;
        diphone::markStress(w, false, vowels);
        EXPECT_EQ(w, c.marked) << c.word;
    }
    std::string accented = "cafe'";
    diphone::markStress(accented, true, 2);
    EXPECT_EQ(accented, "cafe'");
    std::string none = "psst";
    diphone::markStress(none, false, 0);
    EXPECT_EQ(none, "psst");
}

TEST_F(TranslateText, WordsSpellingAndDefaultUnits) {
    useRules("(A)=a|\n");
    // Uncovered consonants take the default unit; the stressed A is upper-cased in
    // the rule's output.
    EXPECT_EQ(translateText("casa"), "[ /_C/A/ /_S/a]");
    EXPECT_EQ(translateText("bcd"), "[ /_b][ /_c][ /_d]");
    EXPECT_EQ(translateText(","), "[ /_,]");
    EXPECT_EQ(translateText("w"), "[ /_w]");
    EXPECT_EQ(translateText("a\tb"), std::string("[a][ /_\x01][ /_b]"));
    EXPECT_EQ(translateText("  a  , "), "[a][ /_,]");
    EXPECT_EQ(translateText(""), "");
    // A word that begins with a mark: the mark is a word of its own.
    EXPECT_EQ(translateText("'a"), "[ /_'][a]");
    // Upper case in the text is read as lower case.
    EXPECT_EQ(translateText("CASA"), "[ /_C/A/ /_S/a]");

    useRules("(E')=E|\n" + copyRules());
    // An accented word is not marked by the stress finder.
    EXPECT_EQ(translateText(cp("é")), "[E]");
    EXPECT_EQ(translateText(cp("café")), "[c/a/f/E]");
    EXPECT_EQ(translateText(cp("Wagner")), "[u/a/g/n/E/r]");
}

TEST_F(TranslateText, LongWordsAreCutIntoPieces) {
    useRules("(A)=a|\n");
    std::string text(300, 'a');
    std::string out = translateText(text);
    // 255 letters, then the 45 that follow as a second word.
    EXPECT_EQ(out.find("]["), 1 + 255 * 2 - 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'a') + std::count(out.begin(), out.end(), 'A'), 300);
}

TEST_F(Exceptions, ReplaceWordsAndKeepTheEnding) {
    useRules(copyRules(), "mae=ma~e|\nbom=bo~|comentario\n\nfala=FALA\nbola\n");
    // The word was written without accent, so the replacement is stress-marked.
    EXPECT_EQ(translateText("maes"), "[m/A~/e/s]");
    EXPECT_EQ(translateText("mae"), "[m/A~/e]");
    EXPECT_EQ(translateText("bom"), "[b/o~]");
    EXPECT_EQ(translateText("boms"), "[b/o~/s]");
    EXPECT_EQ(translateText("falams"), "[f/A/l/A/m/s]");   // upper case in a replacement is stress
    EXPECT_EQ(translateText("bons"), "[b/o/n/s]");            // only s and m are set aside
    EXPECT_EQ(translateText("bola"), "[b/O/l/a]");   // a line without "=" replaces nothing
    EXPECT_EQ(translator.exceptionCount(), 4u);
}

TEST_F(Exceptions, LargeAndUnsortedFiles) {
    std::string text;
    for (int i = 20000; i > 0; --i) text += "w" + std::to_string(i) + "=r|\n";
    text += "casa=kaza|\n";
    std::string longLine = "lua=" + std::string(300, 'a') + "|\n";
    translator.loadExceptionsText(longLine + "porta=p|\n");
    EXPECT_EQ(translator.exceptionCount(), 2u);   // the rest of the long line is not a new pair
    translator.loadRulesText(copyRules());
    translator.loadExceptionsText(longLine);
    std::string out = translateText("lua");
    EXPECT_EQ(std::count(out.begin(), out.end(), 'a') + std::count(out.begin(), out.end(), 'A'), 255 - 4);

    fs::path path = tempFile("big.exc", text);
    ASSERT_TRUE(translator.loadExceptions(platform::corePath(path.string())));
    EXPECT_EQ(translator.exceptionCount(), diphone::maxExceptions);
    EXPECT_EQ(translateText("casa"), "[c/A/s/a]");   // beyond the 15000 pairs read
    fs::remove(path);
    EXPECT_FALSE(translator.loadExceptions((fs::temp_directory_path() / "kalimo_no_such.exc").string()));
    EXPECT_EQ(translator.exceptionCount(), 0u);
}

// One rule under test among copying rules; the word gives the output of the
// character that the rule covers.
struct ContextCase {
    const char* rule;
    std::string word;   // code page 1252
    const char* expected;
};

TEST_F(Rules, EveryContextSymbol) {
    const ContextCase cases[] = {
        // % outside the word, on either side.
        {"%(S)=Z|", "sas", "[Z/a/s]"},
        {"(S)%=Z|", "sas", "[s/a/Z]"},
        // # one or more vowels or marks; fails outside the word.
        {"#(S)#=Z|", "casa", "[c/A/Z/a]"},
        {"#(S)#=Z|", cp("oásis"), "[o/a/'/Z/i/s]"},
        {"#(S)#=Z|", "sal", "[s/A/l]"},
        {"(S)#B=Z|", "saeb", "[Z/A/e/b]"},
        // & one of l m n r z.
        {"(A)&=Q|", "alma", "[Q/l/m/a]"},
        {"(A)&=Q|", "atma", "[A/t/m/a]"},
        // * a consonant other than r and l, not moving; fails at the end.
        {"(A)*T=Q|", "atas", "[Q/t/a/s]"},
        {"(A)*=Q|", "arma", "[A/r/m/a]"},
        {"(E)*=Q|", "se", "[s/e]"},
        // + e or i, with its mark.
        {"(C)+A=S|", "cea", "[S/E/a]"},
        {"(C)+A=S|", cp("céa"), "[S/e/'/a]"},
        {"(C)+=S|", "cos", "[c/o/s]"},
        // [ the end of the word or a consonant other than h, not moving.
        {"(A)[=Q|", "ca", "[c/Q]"},
        {"(A)[T=Q|", "cat", "[c/Q/t]"},
        {"(A)[=Q|", "cha", "[c/h/Q]"},
        {"(N)[=Q|", "anha", "[A/n/h/a]"},
        // \ an s if there is one; never fails.
        {"(O)\\%=Q|", "bolos", "[b/O/l/Q/s]"},
        {"(O)\\%=Q|", "bolo", "[b/O/l/Q]"},
        // ] a or o, or a mark after one; fails outside.
        {"](S)=Z|", "asa", "[A/Z/a]"},
        {"](S)=Z|", cp("ãs"), "[a~/Z]"},
        {"](S)=Z|", "esa", "[E/s/a]"},
        {"](A)=Q|", "a", "[a]"},
        // _ the start of the word, a vowel, or a mark after a vowel.
        {"_(R)=W|", "rir", "[W/i/W]"},
        {"_(R)=W|", "trio", "[t/r/I/o]"},
        {"_(R)=W|", cp("éra"), "[e/'/W/a]"},
        // | one of n r s.
        {"|(R)=W|", "honra", "[h/O/n/W/a]"},
        {"|(R)=W|", "hora", "[h/O/r/a]"},
        // A literal meeting the outside fails; letters compare upper-cased.
        {"C(A)=Q|", "ac", "[a/c]"},
        {"(A)S=Q|", "as", "[Q/s]"},
        // Contexts read outward: the left one right to left from the focus.
        {"TR(A)=Q|", "tra", "[t/r/Q]"},
        {"TR(A)=Q|", "rta", "[r/t/a]"},
    };
    for (const ContextCase& c : cases) {
        useRules(std::string(c.rule) + "\n" + copyRules());
        EXPECT_EQ(translateText(c.word), c.expected) << c.rule << " on " << c.word;
    }
}

TEST_F(Rules, OrderFocusLengthAndStress) {
    // The first matching rule of the chain wins; a longer focus consumes its letters.
    useRules("(CH)=x|\n(C)=k|\n(A)=a|\n(AO)=a~w|\n(O)=o|\n");
    EXPECT_EQ(translateText("chao"), "[x/A/o]");   // stressed on a: "cHAo" (Final-vowel, a)
    EXPECT_EQ(translateText("cao"), "[k/A/o]");
    useRules("(A)=a|\n(AO)=a~w|\n(O)=o|\n(C)=k|\n");
    EXPECT_EQ(translateText("cao"), "[k/A/o]");   // the one-letter rule comes first
    useRules("(AO)=a~w|\n(A)=a|\n(C)=k|\n");
    EXPECT_EQ(translateText("cao"), "[k/A~w]");
    // An empty output is a unit of its own; a stressed vowel with no vowel in its
    // unit leaves no mark.
    useRules("(H)=|\n(A)=ya|\n(O)=w|\n(S)= z|\n(C)=k|\n");
    EXPECT_EQ(translateText("hasa"), "[/yA/ z/ya]");
    EXPECT_EQ(translateText("coco"), "[k/w/k/w]");
}

TEST_F(RuleLoader, BadFiles) {
    seedFuzzer("bad-parts", "ABCDEFG(HIJKLMN)OPQRSTU=abcdefghijklmnop|\n(A)=a\n(B)\n(C\nD(\n()=x|\n",
               "mae=ma~e|\nxyz\n=\n", "abcdehijklopqrs casa");
    seedFuzzer("long-lines", "(B)=" + std::string(400, 'b') + "|\n(A)=" + std::string(250, ' ') + "(C)=c|\n",
               "lua=" + std::string(300, 'a') + "|\n", "bad lua");
    // Parts beyond their lengths are cut: left, focus and right to 5, output to 11.
    useRules("ABCDEFG(HIJKLMN)OPQRSTU=abcdefghijklmnop|\n");
    EXPECT_EQ(translator.ruleCount(), 1u);
    EXPECT_EQ(translateText("abcdehijklopqrs"),
              "[ /_A/ /_B/ /_C/ /_D/ /_E/abcdefghijk/ /_O/ /_P/ /_Q/ /_R/ /_S]");
    // A missing delimiter ends the line: the part holds the rest of the line and
    // the later parts stay empty. No "(" or an empty focus: the line is ignored.
    useRules("(A)=a\n(B)\n(C\nD(\n()=x|\nno rule here\n\n(E)=e|\r\n");
    EXPECT_EQ(translator.ruleCount(), 4u);
    EXPECT_EQ(translateText("abce"), "[A///e]");
    // Focus characters outside space.._ are never consulted; other bytes compare as
    // they stand.
    useRules(std::string("(a)=q|\n(\x01)=q|\n(\xC1)=q|\n(A)\x02=q|\n(A\0)=q|\n(A)=a|\n", 44));
    EXPECT_EQ(translator.ruleCount(), 3u);
    EXPECT_EQ(translateText("a"), "[a]");
    // Lines over 255 bytes: the first 255 are read, the rest of the line is skipped.
    useRules("(B)=" + std::string(400, 'b') + "|\n(A)=" + std::string(250, ' ') + "(C)=c|\n(D)=d|\n");
    EXPECT_EQ(translator.ruleCount(), 3u);
    EXPECT_EQ(translateText("bcd"), "[ /_b][ /_c][ /_d]");
    EXPECT_EQ(translateText("bad"), "[bbbbbbbbbbb/           /d]");
    // Nothing in the file; no file.
    useRules("");
    EXPECT_EQ(translateText("a"), "[ /_A]");
    EXPECT_FALSE(translator.loadRules((fs::temp_directory_path() / "kalimo_no_such.rgr").string()));
    EXPECT_FALSE(translator.loadRules(platform::corePath(fs::temp_directory_path().string())));
    EXPECT_EQ(translator.ruleCount(), 0u);
    fs::path path = tempFile("one.rgr", "(A)=a|\n");
    EXPECT_TRUE(translator.loadRules(platform::corePath(path.string())));
    EXPECT_EQ(translator.ruleCount(), 1u);
    translator.freeRules();
    EXPECT_EQ(translator.ruleCount(), 0u);
    fs::remove(path);
}

}  // namespace

// ---- our Brazilian Portuguese rule and exception files -------------------------------

class OurRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string rules = KALIMO_SOURCE_DIR "/voices/diphone/regras.rgr";
        const std::string exceptions = KALIMO_SOURCE_DIR "/voices/diphone/portug.exc";
        ours = std::make_unique<diphone::Translator>();
        ASSERT_TRUE(ours->loadRules(platform::corePath(rules)));
        ASSERT_TRUE(ours->loadExceptions(platform::corePath(exceptions)));
        seedFuzzer("ours", readAll(rules), readAll(exceptions),
                   cp("Qual o nome do ícone? Criação de pãezinhos, agüentar, tchau. W Y y d'água"));
    }
    static void TearDownTestSuite() { ours.reset(); }
    static inline std::unique_ptr<diphone::Translator> ours;   // read once for the suite
    static std::string translateText(const std::string& text) { return ours->translateText(text); }
    struct Case {
        const char* word;   // UTF-8 here
        const char* phonetic;
    };
    static void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(translateText(cp(c.word)), c.phonetic) << c.word;
    }
};

TEST_F(OurRules, SibilantsAndX) {
    check({
        {"casa", "[ k/A/ z/a]"},        {"cedo", "[ s/E^/ d/u]"},       {"caça", "[ k/A/ s/a]"},
        {"nascer", "[ n/a/ s/E^/r]"},   {"passo", "[ p/A/ s/u]"},       {"sapo", "[ s/A/ p/u]"},
        {"mesmo", "[ m/E^/z/ m/u]"},    {"desde", "[ d/E^/z/ dj/i]"},   {"zebra", "[ z/E^/ b/r/a]"},
        {"luz", "[ l/u/s]"},            {"felizmente", "[ f/e^/ l/i/z/ m/E~/ tch/i]"},
        {"xadrez", "[ x/a/ d/r/E^/s]"}, {"exame", "[e^/ z/A~/ m/i]"},    {"exceção", "[e^/ s/e^/ s/A~w]"},
        {"táxi", "[ t/A/ ks/i]"},       {"próximo", "[ p/r/O/ s/i/ m/u]"}, {"baixo", "[ b/A/y/ x/u]"},
        {"enxada", "[e~/ x/A/ d/a]"},   {"chave", "[ x/A/ v/i]"},       {"homens", "[/O^/ m/e~y/s]"},
    });
}

TEST_F(OurRules, LiquidsAndNasalConsonants) {
    check({
        {"filho", "[ f/I/ ly/u]"},      {"banho", "[ b/A~/ nh/u]"},      {"carro", "[ k/A/ rr/u]"},
        {"rato", "[ rr/A/ t/u]"},       {"honra", "[/O~/ rr/a]"},       {"Israel", "[i/z/ rr/a /E/w]"},
        {"caro", "[ k/A/ r/u]"},        {"porta", "[ p/O/r/ t/a]"},     {"cantar", "[ k/a~/ t/A/r]"},
        {"prato", "[ p/r/A/ t/u]"},     {"alto", "[A/w/ t/u]"},         {"Brasil", "[ b/r/a/ z/I/w]"},
        {"papel", "[ p/a/ p/E/w]"},     {"sol", "[ s/O/w]"},
    });
}

TEST_F(OurRules, VelarsAndPalatalizedTD) {
    check({
        {"gato", "[ g/A/ t/u]"},        {"guerra", "[ g/E/ rr/a]"},     {"gente", "[ j/E~/ tch/i]"},
        {"água", "[A/ gw/a]"},          {"quando", "[ kw/A~/ d/u]"},    {"aquilo", "[a/ k/I/ l/u]"},
        {"queijo", "[ k/E^/y/ j/u]"},   {"frequente", "[ f/r/e^/ kw/E~/ tch/i]"},
        {"tia", "[ tch/I /a]"},         {"noite", "[ n/O^/y/ tch/i]"},  {"cidade", "[ s/i/ d/A/ dj/i]"},
        {"toque", "[ t/O/ k/i]"},       {"tchau", "[ tch/A/w]"},
    });
}

TEST_F(OurRules, VowelsNasalsAndDiphthongs) {
    check({
        {"nome", "[ n/O^/ m/i]"},       {"campo", "[ k/A~/ p/u]"},      {"tempo", "[ t/E~/ p/u]"},
        {"sempre", "[ s/E~/ p/r/i]"},   {"fim", "[ f/i~]"},             {"bom", "[ b/o~]"},
        {"algum", "[a/w/ g/U~]"},       {"cantam", "[ k/A~/ t/a~w]"},   {"homem", "[/O^/ m/e~y]"},
        {"mão", "[ m/A~w]"},            {"mãe", "[ m/A~y]"},            {"põe", "[ p/O~y]"},
        {"lições", "[ l/i/ s/O~y/s]"},  {"irmã", "[i/r/ m/A~]"},        {"também", "[ t/a~/ b/E~y]"},
        {"você", "[ v/o^/ s/E^]"},      {"avó", "[a/ v/O]"},            {"café", "[ k/a/ f/E]"},
        {"sair", "[ s/a /I/r]"},        {"caiu", "[ k/a /I/w]"},        {"rainha", "[ rr/a /I/ nh/a]"},
        {"bairro", "[ b/a/y/ rr/u]"},   {"pai", "[ p/A/y]"},            {"cantou", "[ k/a~/ t/O^/w]"},
        {"muito", "[ m/U~y/ t/u]"},     {"pãozinho", "[ p/a~w/ z/I/ nh/u]"},
        {"gostosa", "[ g/o^/s/ t/O/ z/a]"},
    });
}

TEST_F(OurRules, OpenAndClosedStressedVowels) {
    check({
        // Plurals with an open o, present-tense verbs, the -ela, -ola, -exo families.
        {"jogos", "[ j/O/ g/u/s]"},     {"ovos", "[O/ v/u/s]"},         {"portos", "[ p/O/r/ t/u/s]"},
        {"fogos", "[ f/O/ g/u/s]"},     {"jogo", "[ j/O^/ g/u]"},       {"pele", "[ p/E/ l/i]"},
        {"leva", "[ l/E/ v/a]"},        {"levam", "[ l/E/ v/a~w]"},     {"pega", "[ p/E/ g/a]"},
        {"joga", "[ j/O/ g/a]"},        {"molha", "[ m/O/ ly/a]"},      {"janela", "[ j/a/ n/E/ l/a]"},
        {"escola", "[e^/s/ k/O/ l/a]"}, {"sexo", "[ s/E/ ks/u]"},       {"parece", "[ p/a/ r/E/ s/i]"},
        // The exceptions and the closed families stay closed.
        {"estrela", "[e^/s/ t/r/E^/ l/a]"}, {"chega", "[ x/E^/ g/a]"}, {"toda", "[ t/O^/ d/a]"},
        {"editora", "[e^/ dj/i/ t/O^/ r/a]"}, {"nome", "[ n/O^/ m/i]"},
        // Only the stressed vowel opens: unstressed e before a final l is closed.
        {"amável", "[a/ m/A/ v/e^/w]"}, {"papel", "[ p/a/ p/E/w]"},
        // -ossa, -oge(m), the -ore of verbs, the verbs in -ovar; the nouns novo, povo stay closed.
        {"insossa", "[i~/ s/O/ s/a]"},  {"coogem", "[ k/o^ /O/ j/e~y]"}, {"foge", "[ f/O/ j/i]"},
        {"aflore", "[a/ f/l/O/ r/i]"},  {"escovo", "[e^/s/ k/O/ v/u]"}, {"aprovo", "[a/ p/r/O/ v/u]"},
        {"novo", "[ n/O^/ v/u]"},
    });
}

TEST_F(OurRules, NasalStressedAAndX) {
    check({
        {"cama", "[ k/A~/ m/a]"},       {"ano", "[A~/ n/u]"},           {"semana", "[ s/e^/ m/A~/ n/a]"},
        {"banana", "[ b/a/ n/A~/ n/a]"}, {"enxame", "[e~/ x/A~/ m/i]"},  {"câmara", "[ k/A~/ m/a/ r/a]"},
        {"amigo", "[a/ m/I/ g/u]"},     {"ganhar", "[ g/a~/ nh/A/r]"},
        {"tóxico", "[ t/O/ ks/i/ k/u]"}, {"fixo", "[ f/I/ ks/u]"},      {"reflexo", "[ rr/e^/ f/l/E/ ks/u]"},
        {"anexo", "[a/ n/E/ ks/u]"},    {"exceto", "[e^/ s/E/ t/u]"},   {"máximo", "[ m/A/ s/i/ m/u]"},
        {"auxílio", "[a/w/ s/I/ l/i /u]"}, {"êxito", "[E^/ z/i/ t/u]"},
        {"marxismo", "[ m/a/r/ ks/I/z/ m/u]"}, {"coaxial", "[ k/o^ /a/ ks/i /A/w]"},
    });
}

TEST_F(OurRules, SoundedU) {
    // With the diaeresis of the older spelling and without it, as written today.
    check({
        {"freqüente", "[ f/r/e^/ k/w/E~/ tch/i]"}, {"frequente", "[ f/r/e^/ kw/E~/ tch/i]"},
        {"agüentar", "[a/ g/w/e~/ t/A/r]"},        {"aguentar", "[a/ gw/e~/ t/A/r]"},
        {"cinqüenta", "[ s/i~/ k/w/E~/ t/a]"},     {"cinquenta", "[ s/i~/ kw/E~/ t/a]"},
        {"tranqüilo", "[ t/r/a~/ k/w/I/ l/u]"},    {"tranquilo", "[ t/r/a~/ kw/I/ l/u]"},
        {"lingüiça", "[ l/i~/ g/w/I/ s/a]"},       {"linguiça", "[ l/i~/ gw/I/ s/a]"},
        {"bilíngue", "[ b/i/ l/I~/ gw/i]"},        {"guerra", "[ g/E/ rr/a]"},
    });
}

TEST_F(OurRules, EveryWordHasItsStress) {
    check({
        {"Ana", "[A~/ n/a]"},           {"Silva", "[ s/I/w/ v/a]"},     {"liga", "[ l/I/ g/a]"},
        {"litros", "[ l/I/ t/r/u/s]"},  {"numa", "[ n/U/ m/a]"},        {"busca", "[ b/U/s/ k/a]"},
    });
}

TEST_F(OurRules, ComputingLoanwords) {
    check({
        {"site", "[ s/A/y/ tch/i]"},    {"mouse", "[ m/A/w/ z/i]"},     {"web", "[ w/E/ b/i]"},
        {"windows", "[ w/I~/ d/o^/w/s]"}, {"internet", "[i~/ t/e^/r/ n/E/ tch/i]"},
        {"software", "[ s/O/ f/ t/ w/e/r]"}, {"hardware", "[ rr/A/r/ d/ w/e/r]"},
        {"download", "[ d/a/w/ l/O^/w/ dj/i]"}, {"upload", "[a/ p/i/ l/O^/w/ dj/i]"},
        {"email", "[i/ m/E^/y/w]"},     {"online", "[o~/ l/A/y/ n/i]"}, {"offline", "[o/ f/i/ l/A/y/ n/i]"},
        {"login", "[ l/o^/ g/I~]"},     {"link", "[ l/I~/ k/i]"},       {"backup", "[ b/e/ k/A/ p/i]"},
        {"browser", "[ b/r/A/w/ z/e^/r]"}, {"chat", "[ x/E/ tch/i]"},   {"drive", "[ d/r/A/y/ v/i]"},
        {"wifi", "[ w/a/y/ f/A/y]"},    {"app", "[E/ p/i]"},
    });
    // e-mail is two runs for the speaker ("e" and "mail"); pen drive two words.
    EXPECT_EQ(translateText("mail"), "[ m/E^/y/w]");
    EXPECT_EQ(translateText("pen drive"), "[ p/e~y][ d/r/A/y/ v/i]");
}

TEST_F(OurRules, ExceptionsForFrequentWords) {
    check({
        {"ele", "[E^/ l/i]"},           {"elas", "[E/ l/a/s]"},         {"tudo", "[ t/U/ d/u]"},
        {"vidas", "[ v/I/ d/a/s]"},     {"ruim", "[ rr/ w/I~]"},        {"pode", "[ p/O/ dj/i]"},
        {"quem", "[ k/E~y]"},
    });
    // A phrase: words, spelled letters and punctuation.
    EXPECT_EQ(translateText(cp("Qual o nome do ícone?")),
              "[ kw/A/w][u][ n/O^/ m/i][ d/u][I/ k/o^/ n/i][ /_?]");
}
