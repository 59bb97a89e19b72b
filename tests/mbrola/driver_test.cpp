// kalimo-mbrola, the command-line driver: phoneme lines from a file or a pipe into a
// WAV file or a pipe, with errors reported by line and the rest still spoken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mbrola/mbrola_fixture.h"

namespace fs = std::filesystem;

namespace {

struct DriverRun {
    int status;
    std::string wav, errors;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// Runs the driver on `lines`; `piped` feeds them through standard input and takes the
// sound from standard output.
DriverRun drive(const std::string& lines, bool piped, const std::string& options = "") {
    fs::path dir = fs::temp_directory_path() / ("mbrola-driver-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "in.pho", std::ios::binary) << lines;
    std::string exe = std::string(KALIMO_BIN_DIR) + "/kalimo-mbrola";
    std::string voice = mbrolatest::voicePath();
    std::string cmd = piped ? "'" + exe + "' " + options + " '" + voice + "' - - < '" + (dir / "in.pho").string() +
                                  "' | cat > '" + (dir / "out.wav").string() + "'"
                            : "'" + exe + "' " + options + " '" + voice + "' '" + (dir / "in.pho").string() + "' '" +
                                  (dir / "out.wav").string() + "'";
    cmd = "set -o pipefail; " + cmd + " 2> '" + (dir / "err.txt").string() + "'";
    int status = std::system(("bash -c \"" + cmd + "\"").c_str());
    DriverRun r{WEXITSTATUS(status), slurp(dir / "out.wav"), slurp(dir / "err.txt")};
    fs::remove_all(dir);
    return r;
}

}  // namespace

TEST(Driver, WritesAWavFileFromAFileOrAPipe) {
    for (bool piped : {false, true}) {
        DriverRun r = drive("_ 50\na 200 50 120\n_ 50", piped);  // no line end at the very end
        EXPECT_EQ(r.status, 0) << r.errors;
        ASSERT_EQ(r.wav.size(), 44u + 2 * 4800) << "300 ms of 16-bit samples";
        EXPECT_EQ(r.wav.compare(0, 4, "RIFF"), 0);
        EXPECT_EQ(le32(r.wav, 4), 36u + 9600);
        EXPECT_EQ(le32(r.wav, 24), 16000u);
        EXPECT_EQ(le32(r.wav, 40), 9600u);
    }
}

TEST(Driver, ReportsBadLinesByNumberAndSpeaksTheRest) {
    DriverRun r = drive("_ 50\nqq 100\na 200\nb x\n_ 50\n", false);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find(":2: unknown phoneme qq"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(":4: "), std::string::npos) << r.errors;
    EXPECT_EQ(r.wav.size(), 44u + 2 * 4800);

    r = drive("_ 50\nqq 100\n_ 50\n", false, "-e");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.wav.size(), 44u + 2 * 3200) << "the unknown phoneme is silence";
}

TEST(Driver, RefusesAMissingVoiceOrInput) {
    std::string exe = std::string(KALIMO_BIN_DIR) + "/kalimo-mbrola";
    EXPECT_NE(std::system(("'" + exe + "' /nonexistent/br4 - /dev/null < /dev/null 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system(("'" + exe + "' '" + mbrolatest::voicePath() + "' /nonexistent.pho /dev/null 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system(("'" + exe + "' 2>/dev/null").c_str()), 0);
}
