// An installation copied or moved whole: its settings name no folder outright, so it
// speaks from wherever it now lies, with the built-in voice and with the engine's.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ci.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

// Installs the build under one folder with CMake, renames the whole tree, then speaks the same
// sentence with the `kalimo` named without a path and with the moved one. For each voice the two
// sound files must match byte for byte. The install has to succeed before the rename, and the
// moved settings are searched for the first folder's name before anything speaks.
TEST(Installation, AMovedInstallationStillFindsItsVoices) {
    const std::string data = std::string(KALIMO_BIN_DIR) + "/../share/kalimo";
    if (!fs::exists(data + "/letras3/_49.wav")) KALIMO_SKIP_OR_FAIL_ON_CI("voice data not built");
    const std::string dir = makeTempDir();
    const std::string first = dir + "/primeira instala\xC3\xA7\xC3\xA3o", moved = dir + "/outro lugar/movida";
    ASSERT_EQ(runProgram(KALIMO_CMAKE_COMMAND, {"--install", KALIMO_BUILD_DIR, "--prefix", first}, {},
                         dir + "/install.txt", dir + "/install.txt"),
              0)
        << readFile(dir + "/install.txt");
    // A rename does not create missing parent folders.
    fs::create_directories(dir + "/outro lugar");
    fs::rename(first, moved);
    // The word is the unaccented part of the first folder's name, so it matches in UTF-8 and in
    // code page text alike.
    for (const auto& entry : fs::recursive_directory_iterator(moved + "/etc/kalimo"))
        EXPECT_EQ(readFile(entry.path().string()).find("instala"), std::string::npos) << entry.path();

    // A user with no settings of their own; the build tree's speech is the reference.
    const std::vector<std::string> user = {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/.config",
                                           "XDG_CONFIG_DIRS=" + dir + "/none", "KALIMO_WINDIR=", "KALIMO_DATADIR="};
    for (const std::vector<std::string>& server : {std::vector<std::string>{}, std::vector<std::string>{"--server", "3"}}) {
        SCOPED_TRACE(server.empty() ? "built-in voice" : "engine");
        std::vector<std::string> arguments = {"speak", "ol\xC3\xA1, 12"};
        arguments.insert(arguments.end(), server.begin(), server.end());
        auto heard = [&](const std::string& program, const std::string& out) {
            std::vector<std::string> a = arguments;
            a.insert(a.end(), {"-w", out});
            EXPECT_EQ(runProgram(program, a, user, "", dir + "/err.txt"), 0) << readFile(dir + "/err.txt");
            // An exit code of 0 is not enough: a warning about the settings would also fail here.
            EXPECT_EQ(readFile(dir + "/err.txt"), "");
            return readFile(out);
        };
        const std::string expected = heard("kalimo", dir + "/build.wav");
        // Without this floor, two equally empty outputs would pass the comparison below.
        ASSERT_GT(expected.size(), 4000u);
        EXPECT_EQ(heard(moved + "/bin/kalimo", dir + "/moved.wav"), expected);
    }
    EXPECT_EQ(runProgram(moved + "/bin/kalimo", {"config", "--check"}, user, dir + "/check.txt"), 0)
        << readFile(dir + "/check.txt");
    fs::remove_all(dir);
}
