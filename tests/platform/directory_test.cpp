// Directory search: the wildcard match, the records and their short names, and the
// paths that reach files whose names the code page cannot hold.
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "support/world.h"

using namespace kalimo::testing;
namespace fs = std::filesystem;

namespace {

class Directory : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { fs::remove_all(dir); }
    void touch(const std::string& hostName, const std::string& content = "x") {
        std::ofstream(dir + "/" + hostName) << content;
    }
    std::vector<platform::FindRecord> all() {
        std::vector<platform::FindRecord> out;
        EXPECT_TRUE(platform::findFiles(platform::corePath(dir), "*.*", out));
        return out;
    }
    const platform::FindRecord* find(const std::vector<platform::FindRecord>& records, const std::string& host) {
        for (const auto& r : records)
            if (r.hostName == host) return &r;
        ADD_FAILURE() << host << " not listed";
        return nullptr;
    }
    std::string dir;
};

std::string cp(const std::string& utf8) { return formats::utf8ToCp1252(utf8); }

}  // namespace

TEST(Pattern, WildcardsAsTheConsoleUsesThem) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Makefile", "*.*", true},         // ".*" also takes a name without a full stop
        {"a.tar.gz", "*.*", true},
        {"Makefile", "*.**", true},        // the prefix form of "*.*" takes it too
        {"a.tar.gz", "*.**", true},
        {"abc", "ab*.**", true},
        {"abc", "*.", false},              // a bare full stop is not an extension of stars
        {"abc", "*.x*", false},
        {"abc", "ab*.*", true},
        {"ab", "ab*.*", true},
        {"xab.txt", "ab*.*", false},
        {"a.exe", "*.ex*", true},
        {"a.ex", "*.ex*", true},
        {"aex", "*.ex*", false},
        {"a.txt.old", "*.txt*", true},
        {"ab", "?b*", true},
        {"b", "?b*", false},
        {"README.TXT", "*.txt*", true},    // letters without regard to case
        {"\xC1gua.exe", "\xE1*.*", true},  // accented ones too
        {"agua.exe", "\xE1*.*", false},    // but an accent is not its base letter
        {"a*b", "a*b", true},
        {"abc", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::matchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(Directory, RecordsCarryTheAttributesAndLeaveOutTheDots) {
    touch("b.txt", "12345");
    touch(".escondido");
    fs::create_directories(dir + "/pasta");
    ::mkfifo((dir + "/fila").c_str(), 0600);
    touch("so-leitura");
    ::chmod((dir + "/so-leitura").c_str(), 0444);
    fs::last_write_time(dir + "/b.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));

    auto records = all();
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r.hostName);
    EXPECT_EQ(names, (std::vector<std::string>{".escondido", "b.txt", "fila", "pasta", "so-leitura"}));

    struct stat st {};
    ::stat((dir + "/b.txt").c_str(), &st);
    const auto* b = find(records, "b.txt");
    EXPECT_EQ(b->size, 5u);
    EXPECT_EQ(b->time, static_cast<std::int64_t>(st.st_mtime));
    EXPECT_EQ(b->attributes, 0u);
    EXPECT_EQ(find(records, ".escondido")->attributes, platform::attributeHidden);
    EXPECT_EQ(find(records, "pasta")->attributes, platform::attributeDirectory);
    EXPECT_EQ(find(records, "fila")->attributes, platform::attributeSystem);
    EXPECT_EQ(find(records, "so-leitura")->attributes, platform::attributeReadOnly);

    std::vector<platform::FindRecord> txt;
    ASSERT_TRUE(platform::findFiles(platform::corePath(dir), "*.TXT", txt));
    ASSERT_EQ(txt.size(), 1u);
    EXPECT_EQ(txt[0].name, "b.txt");

    EXPECT_FALSE(platform::findFiles(dir + "/nao-existe", "*.*", txt));
    EXPECT_TRUE(txt.empty());
}

TEST_F(Directory, ShortNames) {
    for (const char* name : {"readme.txt", "README.TXT", "Long File Name.text", "longfilename1.txt", "longfilename2.txt",
                             "a.b.c", ".bashrc", "a+b.txt", "\xC3\x81gua.exe", "muito-comprido.html"})
        touch(name);
    auto records = all();
    struct Case {
        const char* host;
        std::string shortName;
    } cases[] = {
        {"README.TXT", "README.TXT"},   // an 8.3 name is its own
        {"readme.txt", "README~1.TXT"}, // the same name but for case gets one of its own
        {"Long File Name.text", "LONGFI~1.TEX"},
        {"longfilename1.txt", "LONGFI~1.TXT"},   // a different extension: no clash with the one above
        {"longfilename2.txt", "LONGFI~2.TXT"},
        {"a.b.c", "AB~1.C"},
        {".bashrc", "BASHRC~1"},
        {"a+b.txt", "A_B~1.TXT"},
        {"\xC3\x81gua.exe", cp("ÁGUA.EXE")},
        {"muito-comprido.html", "MUITO-~1.HTM"},
    };
    for (const Case& c : cases) {
        if (const auto* r = find(records, c.host)) {
            EXPECT_EQ(r->shortName, c.shortName) << c.host;
        }
    }
}

TEST_F(Directory, NamesTheCodePageCannotHoldAreReachedByTheirShortNames) {
    touch("\xC3\x81gua.txt", "utf8");                 // Água in UTF-8: exact
    touch("\xE6\x97\xA5\xE6\x9C\xAC.exe", "cjk");     // two CJK characters
    touch("\xC9poca.txt", "latin1");                  // a Latin-1 byte that is not UTF-8
    touch("linha\nnova");                             // a control character
    touch("barra\\invertida");                       // what the core takes for a separator
    fs::create_directories(dir + "/\xE2\x98\x83");    // a snowman folder
    std::ofstream(dir + "/\xE2\x98\x83/dentro.txt") << "deep";

    auto records = all();
    const auto* agua = find(records, "\xC3\x81gua.txt");
    EXPECT_TRUE(agua->exactName);
    EXPECT_EQ(agua->name, cp("Água.txt"));
    EXPECT_EQ(agua->pathName(), cp("Água.txt"));

    const auto* cjk = find(records, "\xE6\x97\xA5\xE6\x9C\xAC.exe");
    EXPECT_FALSE(cjk->exactName);
    EXPECT_EQ(cjk->name, "??.exe");
    EXPECT_EQ(cjk->pathName(), "__~1.EXE");

    const auto* latin = find(records, "\xC9poca.txt");
    EXPECT_FALSE(latin->exactName);
    EXPECT_EQ(latin->name, cp("Época.txt"));   // shown as the letter it was meant to be

    EXPECT_EQ(find(records, "linha\nnova")->name, "linha?nova");
    EXPECT_EQ(find(records, "linha\nnova")->pathName(), "LINHA_~1");
    EXPECT_EQ(find(records, "barra\\invertida")->name, "barra\\invertida");
    EXPECT_EQ(find(records, "barra\\invertida")->pathName(), "BARRA_~1");

    const std::string core = platform::corePath(dir);
    EXPECT_EQ(readFile(platform::hostPath(core + "/LINHA_~1")), "x");
    EXPECT_EQ(readFile(platform::hostPath(core + "/BARRA_~1")), "x");
    EXPECT_EQ(readFile(platform::hostPath(core + "/" + cp("Água.txt"))), "utf8");
    EXPECT_EQ(readFile(platform::hostPath(core + "/__~1.EXE")), "cjk");
    EXPECT_EQ(readFile(platform::hostPath(core + "/__~1.exe")), "cjk");   // short names ignore case
    EXPECT_EQ(readFile(platform::hostPath(core + "/" + latin->shortName)), "latin1");
    EXPECT_EQ(readFile(platform::hostPath(core + "/" + cp("Época.txt"))), "latin1");   // the one entry shown so

    // A folder on the way is given by its short name too, and found again.
    const std::string folder = platform::corePath(dir + "/\xE2\x98\x83");
    EXPECT_EQ(folder, core + "/_~1");
    EXPECT_TRUE(platform::isDirectory(folder));
    EXPECT_EQ(readFile(platform::hostPath(folder + "/dentro.txt")), "deep");
    EXPECT_EQ(platform::hostPath(folder + "/"), dir + "/\xE2\x98\x83/");

    // What matches nothing is converted as it is.
    EXPECT_EQ(platform::hostPath(cp("nada/Ação")), "nada/A\xC3\xA7\xC3\xA3o");
    EXPECT_FALSE(platform::isDirectory(core + "/nada"));
}
