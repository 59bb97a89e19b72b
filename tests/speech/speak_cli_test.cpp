// `kalimo speak ... -w` writes what the console would say, recording after recording.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ci.h"
#include "support/world.h"

using namespace kalimo::testing;

namespace {
std::string samplesOf(const std::string& wav) { return wav.size() > 44 ? wav.substr(44) : std::string(); }
}  // namespace

TEST(KalimoSpeak, WritesTheRecordingsInOrder) {
    // Speech at the configured speed (3) takes the recordings said at its pace.
    std::string letters = std::string(KALIMO_BIN_DIR) + "/../share/kalimo/letras3/";
    if (!std::filesystem::exists(letters + "_49.wav")) KALIMO_SKIP_OR_FAIL_ON_CI("voice data not built");
    std::string dir = makeTempDir();
    std::string out = dir + "/x.wav";
    int code = runProgram("kalimo", {"speak", "12-34, 007!", "-w", out},
                          {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/.config", "KALIMO_WINDIR="}, "", dir + "/err.txt");
    ASSERT_EQ(code, 0) << readFile(dir + "/err.txt");
    std::string heard = samplesOf(readFile(out));
    std::size_t at = 0;
    // one two dash three four, comma (then its pause), zero zero, seven as a number word, exclamation
    for (const char* name : {"_49", "_50", "_45", "_51", "_52", "_44", "_zero", "_zero", "_sete", "_33"}) {
        std::string samples = samplesOf(readFile(letters + name + ".wav"));
        ASSERT_FALSE(samples.empty()) << name;
        // The player ends each piece on the silence level: compare all but the last sample.
        std::size_t found = heard.find(samples.substr(0, samples.size() - 1), at);
        ASSERT_NE(found, std::string::npos) << name << " not heard after byte " << at;
        at = found + samples.size() - 1;
    }
    std::filesystem::remove_all(dir);
}

// A file that cannot be made is a failure, said before anything is spoken.
TEST(KalimoSpeak, AFileThatCannotBeWrittenFails) {
    std::string dir = makeTempDir();
    EXPECT_NE(runProgram("kalimo", {"speak", "oi", "-w", dir + "/naoexiste/x.wav"}, {}, "", dir + "/err.txt"), 0);
    std::string said = readFile(dir + "/err.txt");
    said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());   // Windows' line ends
    EXPECT_EQ(said, "kalimo speak: " + dir + "/naoexiste/x.wav cannot be written: No such file or directory\n");
    std::filesystem::remove_all(dir);
}

TEST(KalimoNumbers, PrintsTheWords) {
    std::string dir = makeTempDir();
    EXPECT_EQ(runProgram("kalimo", {"numbers", "1001000"}, {}, dir + "/out.txt"), 0);
    EXPECT_EQ(readFile(dir + "/out.txt"), "um milhão e um mil \n");
    EXPECT_EQ(runProgram("kalimo", {"numbers", "4294967296"}, {}, dir + "/out.txt", dir + "/err.txt"), 2);
    EXPECT_NE(readFile(dir + "/err.txt").find("not a whole number"), std::string::npos);
    std::filesystem::remove_all(dir);
}
