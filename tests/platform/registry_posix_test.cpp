// The registry read from REGEDIT4 files: which file answers when the Windows directory
// and the installation both have one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry.h"
#include "support/world.h"
#include "tts/minireg.h"
#include "tts/tts_fixture.h"

namespace {

using namespace platform;
using namespace formats;
namespace fs = std::filesystem;

const char* const voiceKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4";

class RegistryFiles : public kalimo::testing::OwnWindowsDirectoryTest {
protected:
    void writeReg(const std::string& name, const std::string& text) { std::ofstream(windir + "/" + name) << text; }
    static std::string read(const std::string& path) {
        std::string value = "unchanged";
        return tts::readRegistryString(registryLocalMachine, path, value) ? value : "false/" + value;
    }
};

TEST_F(RegistryFiles, TheWindowsDirectoryComesFirstAndTheInstallationAnswersWhatItLacks) {
    // The build tree's registry file names the voice the build made.
    std::string installed = read(std::string(voiceKey) + "\\");
    EXPECT_EQ(fs::path(platform::hostPath(installed)), fs::weakly_canonical(kalimo::testing::engineDataDir() + "br4"));

    writeReg("mine.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\PT1]\n@=\"/voz/pt1\"\n"
                         "\"texto\"=\"sim\"\n\"numero\"=dword:1\n");
    EXPECT_EQ(read("SOFTWARE\\TCTS\\Mbrola\\databases\\pt1\\"), "/voz/pt1");
    EXPECT_EQ(read(std::string(voiceKey) + "\\"), installed);   // not hidden by the user's file
    EXPECT_EQ(read("SOFTWARE\\TCTS\\Mbrola\\databases\\PT1\\TEXTO"), "sim");
    EXPECT_EQ(read("SOFTWARE\\TCTS\\Mbrola\\databases\\PT1\\numero"), "false/unchanged");   // not text
    EXPECT_EQ(read("SOFTWARE\\TCTS\\Mbrola\\databases\\PT1\\outro"), "false/unchanged");
    EXPECT_EQ(read("SOFTWARE\\TCTS\\Mbrola\\databases\\PT2\\"), "false/unchanged");
    EXPECT_EQ(read("sem separador"), "false/unchanged");

    writeReg("voz.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"/minha/br4\"\n");
    EXPECT_EQ(read(std::string(voiceKey) + "\\"), "/minha/br4");
    writeReg("voz.reg", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola]\n");
    EXPECT_EQ(read(std::string(voiceKey) + "\\"), "false/unchanged");

    // An open key keeps what the files said when it was opened.
    RegistryKey key = 0;
    ASSERT_EQ(openRegistryKey(registryLocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\PT1", key), registrySuccess);
    fs::remove(windir + "/mine.reg");
    std::uint32_t type = 0, size = 3;
    std::uint8_t small[3];
    EXPECT_EQ(queryRegistryValue(key, "", &type, small, &size), registryMoreData);
    EXPECT_EQ(size, 9u);   // "/voz/pt1" and its terminating zero
    closeRegistryKey(key);
    EXPECT_EQ(queryRegistryValue(key, "", &type, nullptr, &size), registryNotFound);
}

}  // namespace
