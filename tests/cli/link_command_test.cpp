// `kalimo link`: a link file read back by our own reader, for scripts that check the
// links criaicone (or anyone) wrote.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "support/world.h"

using namespace kalimo::testing;

namespace {
// Program output with the line ends of either host read as "\n".
std::string text(const std::string& path) {
    std::string s = readFile(path);
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}
}  // namespace

TEST(KalimoLink, PrintsPathWorkingDirectoryAndHotKeyOrWhyNot) {
    const std::string dir = makeTempDir();
    const std::string file = dir + "/a.lnk", out = dir + "/out.txt", err = dir + "/err.txt";
    ASSERT_TRUE(platform::saveShellLink({"C:\\Jogos\\Xadrez \xE9 bom.exe", "C:\\Jogos", 0x064B, true}, file));
    EXPECT_EQ(runProgram("kalimo", {"link", file}, {}, out, err), 0) << text(err);
    EXPECT_EQ(text(out), "path: C:\\Jogos\\Xadrez \xC3\xA9 bom.exe\nworking directory: C:\\Jogos\nhot key: 0x064B Ctrl+Alt+K\n");

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a link at all";
    EXPECT_EQ(runProgram("kalimo", {"link", file}, {}, out, err), 1);
    EXPECT_NE(text(err).find("a.lnk: "), std::string::npos) << text(err);
    EXPECT_EQ(runProgram("kalimo", {"link"}, {}, out, err), 2);
    std::filesystem::remove_all(dir);
}
