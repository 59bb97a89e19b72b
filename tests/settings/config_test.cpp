// The configuration lookup over real files: where KALIMO.INI is found, the default
// section, the value limit and the program-directory marker.
#include "settings/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "settings/config_value.h"
#include "settings/start_directory.h"

namespace fs = std::filesystem;

namespace {

class Config : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("kalimo-config-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        windows_ = root_ / "windows";
        start_ = root_ / "start";
        fs::create_directories(windows_);
        fs::create_directories(start_);
        if (const char* old = std::getenv("KALIMO_WINDIR")) oldWindir_ = old;
        ::setenv("KALIMO_WINDIR", windows_.string().c_str(), 1);
        oldStart_ = settings::startDir;
        settings::setStartDirectory(platform::corePath(start_.string()) + "/");
    }
    void TearDown() override {
        if (oldWindir_)
            ::setenv("KALIMO_WINDIR", oldWindir_->c_str(), 1);
        else
            ::unsetenv("KALIMO_WINDIR");
        settings::setStartDirectory(oldStart_);
        fs::remove_all(root_);
    }
    static void write(const fs::path& dir, const std::string& text) {
        std::ofstream(dir / "KALIMO.INI", std::ios::binary | std::ios::trunc) << text;
    }

    fs::path root_, windows_, start_;
    std::optional<std::string> oldWindir_;
    std::string oldStart_;
};

TEST_F(Config, TheWindowsDirectoryCopyWinsAndEachCallLooksAgain) {
    EXPECT_EQ(settings::startDir, platform::corePath(start_.string()));   // kept without its trailing separator
    EXPECT_EQ(settings::readConfig("TRADUTOR", "SAPI"), "");   // no file anywhere
    EXPECT_EQ(settings::configFilePath(), platform::corePath((start_ / "KALIMO.INI").string()));

    write(start_, "[TRADUTOR]\nSAPI=start\n");
    EXPECT_EQ(settings::readConfig("TRADUTOR", "SAPI"), "start");
    write(windows_, "[TRADUTOR]\nSAPI=windows\n");
    EXPECT_EQ(settings::readConfig("TRADUTOR", "SAPI"), "windows");
    EXPECT_EQ(settings::configFilePath(), platform::corePath((windows_ / "KALIMO.INI").string()));
    write(windows_, "[TRADUTOR]\nSAPI=edited\n");
    EXPECT_EQ(settings::readConfig("TRADUTOR", "SAPI"), "edited");
    fs::remove(windows_ / "KALIMO.INI");
    EXPECT_EQ(settings::readConfig("TRADUTOR", "SAPI"), "start");
    EXPECT_EQ(settings::readConfig("TRADUTOR", "MISSING"), "");
    EXPECT_EQ(settings::readConfig("NOSECTION", "SAPI"), "");
}

// Values are mostly paths: one cut short would name another place.
TEST_F(Config, AnEmptySectionMeansKalimoAndValuesAreReadWhole) {
    // Written with '/', read with the host's separator.
    auto longValue = [](char sep) { return sep + std::string(300, 'v') + sep + std::string(4000, 'w'); };
    write(windows_, "[KALIMO]\nPROG.HTM=browser\nLONGO=" + longValue('/') + "\n");
    EXPECT_EQ(settings::readConfig("", "PROG.HTM"), "browser");
    EXPECT_EQ(settings::readConfig("", "LONGO"), longValue(platform::pathSeparator));
}

TEST_F(Config, MarkersStandForTheProgramDirectory) {
    struct Row {
        const char* program;   // nullptr: no PGMKALIMO line
        const char* value;
        std::string expected;
    };
    const std::string start = platform::corePath(start_.string());
    const std::string programs = platform::programDirectory();
    const std::string prefix = programs.substr(0, programs.find_last_of('/'));
    const Row rows[] = {
        {"c:\\pelora", "@\\som\\letras\\", "c:/pelora/som/letras/"},
        {"c:\\pelora", "@som", "c:/pelorasom"},
        {"D:\\x", "abc@\\def", "abcD:/x/def"},
        {"/opt/k", "@/a;@/b;@\\c", "/opt/k/a;/opt/k/b;/opt/k/c"},   // every marker, left to right
        {"/opt/k", "mail@host and a@b", "mail@host and a@b"},          // not first, no separator after
        {"/opt/k", "", ""},
        {nullptr, "@/som", start + "/som"},
        {"", "@/som", start + "/som"},
        {"@/elsewhere", "@/som", start + "/som"},
        // A program directory that holds a marker itself is put in as it stands,
        // not expanded again and again.
        {"/opt/@/k", "@/som", "/opt/@/k/som"},
        {"/opt/@", "@@/x", "/opt/@/opt/@/x"},
        // A relative program directory lies beside the programs, wherever they are.
        {"../share/kalimo", "@/letras1/", prefix + "/share/kalimo/letras1/"},
        {"dados", "@\\som", programs + "/dados/som"},
        {"./a/../b/", "@x", programs + "/b/x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        std::string ini = "[KALIMO]\n";
        if (r.program) ini += std::string("PGMKALIMO=") + r.program + "\n";
        ini += std::string("[TRADUTOR]\nDIR=") + r.value + "\n";
        write(windows_, ini);
        EXPECT_EQ(settings::readConfig("TRADUTOR", "DIR"), r.expected);
    }
}

// A user's copy wins key by key: what it lacks comes from the copies searched after
// it (here the system folder standing in for the installed file), while a key it
// holds with an empty value stays empty.
TEST_F(Config, AUserCopyLackingAKeyFallsBackToTheNextCopy) {
    ::unsetenv("KALIMO_WINDIR");
    const fs::path user = root_ / "user", system = root_ / "system";
    fs::create_directories(user / "kalimo");
    fs::create_directories(system / "kalimo");
    std::optional<std::string> oldHome, oldDirs;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) oldHome = v;
    if (const char* v = std::getenv("XDG_CONFIG_DIRS")) oldDirs = v;
    ::setenv("XDG_CONFIG_HOME", user.string().c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", system.string().c_str(), 1);
    write(system / "kalimo",
          "[KALIMO]\nPGMKALIMO=/opt/k\n[TRADUTOR]\nSAPI=S\nVELOCIDADE=3\nDIRLETRAS=@/letras/\n");
    const std::string userFile = (user / "kalimo" / "KALIMO.INI").string();
    const std::string systemFile = (system / "kalimo" / "KALIMO.INI").string();
    struct Row {
        const char* what;
        std::string text;
        const char *sapi, *speed;
    } rows[] = {
        {"own values, one of them empty", "[TRADUTOR]\nSAPI=\nVELOCIDADE=5\n", "", "5"},
        {"empty file", "", "S", "3"},
        {"garbage", std::string("\x7f" "ELF\0\x01\xff[[=\n\xfe=\x80\n", 14), "S", "3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        write(user / "kalimo", r.text);
        EXPECT_EQ(settings::readConfig("TRADUTOR", "SAPI"), r.sapi);
        EXPECT_EQ(settings::readConfig("TRADUTOR", "VELOCIDADE"), r.speed);
        EXPECT_EQ(settings::readConfig("TRADUTOR", "DIRLETRAS"), "/opt/k/letras/");   // marker from the next copy too
        EXPECT_EQ(settings::configValueSource("TRADUTOR", "DIRLETRAS"), platform::corePath(systemFile));
        EXPECT_EQ(settings::configValueSource("TRADUTOR", "SAPI"), platform::corePath(*r.sapi ? systemFile : userFile));
        EXPECT_EQ(settings::readConfig("TRADUTOR", "NENHUMA"), "");
    }
    if (oldHome) ::setenv("XDG_CONFIG_HOME", oldHome->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    if (oldDirs) ::setenv("XDG_CONFIG_DIRS", oldDirs->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_DIRS");
}

// What editors on Windows save: the first section must not be lost behind a byte
// order mark, and accents must read as the code page's own letters.
TEST_F(Config, AFileInUtf8OrUtf16ReadsAsItsCodePageText) {
    const std::string text = "[TRADUTOR]\r\nDIR=/Concei\xC3\xA7\xC3\xA3o/\xE2\x82\xAC\xE2\x98\x95\r\n[KALIMO]\r\nX=1\r\n";
    auto utf16 = [&](bool big, bool mark) {
        std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (std::size_t i = 0; i < text.size();) {
            char32_t c = formats::decodeUtf8(text, i);
            char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    // The euro sign is in the code page, the cup is not; the '/' is read as the host's separator.
    const std::string sep(1, platform::pathSeparator);
    const std::string expected = sep + "Concei\xE7\xE3o" + sep + "\x80?";
    const std::string rows[] = {
        "\xEF\xBB\xBF" + text, text, utf16(false, true), utf16(true, true), utf16(false, false), utf16(true, false),
        formats::utf8ToCp1252(text),
    };
    for (const std::string& bytes : rows) {
        SCOPED_TRACE(bytes.substr(0, 4));
        write(windows_, bytes);
        EXPECT_EQ(settings::readConfig("TRADUTOR", "DIR"), expected);
        EXPECT_EQ(settings::readConfig("KALIMO", "X"), "1");
    }
}

TEST(ConfigInteger, ReadsTheLeadingNumberAndNeverWraps) {
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"42", 42},           {"  -7x", -7},           {"+3", 3},         {"abc", 0},         {"", 0},
        {"2147483647", 2147483647}, {"2222222222", 2147483647}, {"-2222222222", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
    };
    for (const auto& r : rows) EXPECT_EQ(settings::configInteger(r.text), r.value) << r.text;
}

TEST(StartDirectory, DropsOneTrailingSeparatorAndKeepsTheRootEmpty) {
    std::string old = settings::startDir;
    settings::setStartDirectory("/");
    EXPECT_EQ(settings::startDir, "");
    settings::setStartDirectory("/home/u");
    EXPECT_EQ(settings::startDir, "/home/u");
    settings::captureStartDirectory();   // already noted: stays
    EXPECT_EQ(settings::startDir, "/home/u");
    settings::setStartDirectory(old);
}

}  // namespace
