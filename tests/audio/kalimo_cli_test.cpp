// The `kalimo play` and `kalimo config` commands, run as programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/wav_bytes.h"
#include "support/ci.h"
#include "support/world.h"

namespace fs = std::filesystem;
using kalimo::testing::readFile;
using kalimo::testing::runProgram;

namespace {

class KalimoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KALIMO_BIN_DIR) + "/kalimo")) KALIMO_SKIP_OR_FAIL_ON_CI("bin/kalimo is not built");
        dir_ = kalimo::testing::makeTempDir();
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(KalimoCommand, PlayWritesWhatSoundedIntoAWavFile) {
    wavtest::Wav w;
    w.rate = 16000;
    w.bits = 16;
    w.data = wavtest::pattern(70000);
    wavtest::writeFile(dir_ + "/in.wav", wavtest::build(w));
    std::string log = dir_ + "/sound.log";
    EXPECT_EQ(runProgram("kalimo", {"play", dir_ + "/in.wav", "-w", dir_ + "/out.wav"}, {"KALIMO_SOUND_LOG=" + log}),
              0);
    // Same format, so the file holds the samples as they are (16-bit pieces keep their last byte).
    EXPECT_EQ(wavtest::readFile(dir_ + "/out.wav"), wavtest::build(w));
    EXPECT_EQ(readFile(log), "0 file " + dir_ + "/in.wav\n");

    std::string err = dir_ + "/err.txt";
    EXPECT_EQ(runProgram("kalimo", {"play", dir_ + "/missing.wav", "-w", dir_ + "/o.wav"}, {}, "", err), 1);
    EXPECT_NE(readFile(err).find("missing.wav cannot be opened"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ + "/o.wav"));
    EXPECT_EQ(runProgram("kalimo", {"play"}, {}), 2);
}

TEST_F(KalimoCommand, ConfigPrintsTheExpandedValueAndItsFile) {
    std::ofstream(dir_ + "/KALIMO.INI") << "[KALIMO]\nPGMKALIMO=/opt/k\n[TRADUTOR]\nDIRLETRAS=@\\som\\letras\\\n";
    std::string out = dir_ + "/out.txt", err = dir_ + "/err.txt";
    EXPECT_EQ(runProgram("kalimo", {"config", "TRADUTOR", "DIRLETRAS"}, {"KALIMO_WINDIR=" + dir_}, out, err), 0);
    EXPECT_EQ(readFile(out), "/opt/k/som/letras/\n");
    EXPECT_EQ(readFile(err), dir_ + "/KALIMO.INI\n");
}

}  // namespace
