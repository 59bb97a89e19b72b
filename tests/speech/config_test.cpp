// The configuration lookup over real files: where KALIMO.INI is found, the default
// section, the value limit and the program-directory marker.
#include "speech/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/directory.h"
#include "speech/state.h"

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
        ::setenv("KALIMO_WINDIR", windows_.c_str(), 1);
        oldStart_ = speech::startDir;
        speech::setStartDirectory(platform::corePath(start_.string()) + "/");
    }
    void TearDown() override {
        if (oldWindir_)
            ::setenv("KALIMO_WINDIR", oldWindir_->c_str(), 1);
        else
            ::unsetenv("KALIMO_WINDIR");
        speech::setStartDirectory(oldStart_);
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
    EXPECT_EQ(speech::startDir, platform::corePath(start_.string()));   // kept without its trailing separator
    EXPECT_EQ(speech::readConfig("TRADUTOR", "SAPI"), "");   // no file anywhere
    EXPECT_EQ(speech::configFilePath(), platform::corePath(start_.string()) + "/KALIMO.INI");

    write(start_, "[TRADUTOR]\nSAPI=start\n");
    EXPECT_EQ(speech::readConfig("TRADUTOR", "SAPI"), "start");
    write(windows_, "[TRADUTOR]\nSAPI=windows\n");
    EXPECT_EQ(speech::readConfig("TRADUTOR", "SAPI"), "windows");
    EXPECT_EQ(speech::configFilePath(), platform::corePath(windows_.string()) + "/KALIMO.INI");
    write(windows_, "[TRADUTOR]\nSAPI=edited\n");
    EXPECT_EQ(speech::readConfig("TRADUTOR", "SAPI"), "edited");
    fs::remove(windows_ / "KALIMO.INI");
    EXPECT_EQ(speech::readConfig("TRADUTOR", "SAPI"), "start");
    EXPECT_EQ(speech::readConfig("TRADUTOR", "MISSING"), "");
    EXPECT_EQ(speech::readConfig("NOSECTION", "SAPI"), "");
}

TEST_F(Config, AnEmptySectionMeansKalimoAndValuesStopAt254Characters) {
    std::string longValue(300, 'v');
    write(windows_, "[KALIMO]\nPROG.HTM=browser\nLONGO=" + longValue + "\n");
    EXPECT_EQ(speech::readConfig("", "PROG.HTM"), "browser");
    EXPECT_EQ(speech::readConfig("", "LONGO"), std::string(254, 'v'));
}

TEST_F(Config, MarkersStandForTheProgramDirectory) {
    struct Row {
        const char* program;   // nullptr: no PGMKALIMO line
        const char* value;
        std::string expected;
    };
    const std::string start = platform::corePath(start_.string());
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
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        std::string ini = "[KALIMO]\n";
        if (r.program) ini += std::string("PGMKALIMO=") + r.program + "\n";
        ini += std::string("[TRADUTOR]\nDIR=") + r.value + "\n";
        write(windows_, ini);
        EXPECT_EQ(speech::readConfig("TRADUTOR", "DIR"), r.expected);
    }
}

TEST(StartDirectory, DropsOneTrailingSeparatorAndKeepsTheRootEmpty) {
    std::string old = speech::startDir;
    speech::setStartDirectory("/");
    EXPECT_EQ(speech::startDir, "");
    speech::setStartDirectory("/home/u");
    EXPECT_EQ(speech::startDir, "/home/u");
    speech::captureStartDirectory();   // already noted: stays
    EXPECT_EQ(speech::startDir, "/home/u");
    speech::setStartDirectory(old);
}

}  // namespace
