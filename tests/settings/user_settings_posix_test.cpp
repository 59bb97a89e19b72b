// The settings as a user meets them through the real programs: a user's own copy of
// KALIMO.INI over the installed one, saved by whatever editor, holding numbers that
// no speech can use, or folders deeper than any buffer.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/codepage.h"
#include "support/ci.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace kalimo::testing;

namespace {

const std::string kData = std::string(KALIMO_BIN_DIR) + "/../share/kalimo";

class UserSettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kData + "/letras3/_49.wav")) KALIMO_SKIP_OR_FAIL_ON_CI("voice data not built");
        dir = makeTempDir();
        fs::create_directories(dir + "/.config/kalimo");
        userFile = dir + "/.config/kalimo/KALIMO.INI";
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void settings(const std::string& bytes, const std::string& file = "") const {
        std::ofstream(file.empty() ? userFile : file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The user's copy is read first; what it lacks comes from the installed file.
    int run(const std::vector<std::string>& arguments, const std::string& windowsDirectory = "",
            const std::string& dataDirectory = "") {
        return runProgram("kalimo", arguments,
                          {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/.config", "XDG_CONFIG_DIRS=" + dir + "/none",
                           "KALIMO_WINDIR=" + windowsDirectory, "KALIMO_DATADIR=" + dataDirectory},
                          dir + "/out.txt", dir + "/err.txt");
    }
    std::string speak(const std::string& text) {
        fs::remove(dir + "/x.wav");
        EXPECT_EQ(run({"speak", text, "-w", dir + "/x.wav"}), 0) << errors();
        return readFile(dir + "/x.wav");
    }
    std::string output() const { return readFile(dir + "/out.txt"); }
    std::string errors() const { return readFile(dir + "/err.txt"); }

    std::string dir, userFile;
};

// A negative pause read as unsigned stalled the speech for 49 days at each comma; a
// word gap of 2^31 samples wrote gigabytes for one sentence. Each such value is told
// with its file, section and key, and the key's default speaks in its place.
TEST_F(UserSettings, NumbersNoSpeechCanUseAreToldAndReplacedByTheDefault) {
    const struct {
        const char* section;
        const char* bad;
        const char* told;     // after "[SECTION] KEY=VALUE: "
        const char* same;     // the setting that must sound the same
    } cases[] = {
        {"SINTETIZADOR", "PAUSAVIRG3=-150", "outside 0..5000; 150 is taken", "PAUSAVIRG3=150"},
        {"SINTETIZADOR", "PAUSAPONTO3=2147483647", "outside 0..5000; 250 is taken", "PAUSAPONTO3=250"},
        {"SINTETIZADOR", "PAUSADOISPONTOS3=-2147483647", "outside 0..5000; 200 is taken", "PAUSADOISPONTOS3=200"},
        {"SINTETIZADOR", "INTERPAL3=2222222222", "outside 0..11025; 0 is taken", "INTERPAL3=0"},
        {"SINTETIZADOR", "CORTEFON3=-99999999999999", "outside 0..65535; 0 is taken", "CORTEFON3=0"},
        {"SINTETIZADOR", "PAUSAVIRG3=abc", "not a whole number; 150 is taken", "PAUSAVIRG3=150"},
        {"TRADUTOR", "VELOCIDADE=abc", "not a whole number; 3 is taken", "VELOCIDADE=3"},
        {"TRADUTOR", "VELOCIDADE=9", "outside 1..5; 3 is taken", "VELOCIDADE=3"},
    };
    const std::string text = "casa, sol. mar: lua (rio)";
    const std::size_t usual = speak(text).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        settings(std::string("[") + c.section + "]\n" + c.same + "\n");
        const std::string expected = speak(text);
        settings(std::string("[") + c.section + "]\n" + c.bad + "\n");
        const std::string heard = speak(text);
        EXPECT_EQ(heard, expected) << heard.size() << " bytes instead of " << expected.size();
        EXPECT_LT(heard.size(), usual * 2);
        EXPECT_NE(errors().find(userFile + ": [" + c.section + "] " + c.bad + ": " + c.told), std::string::npos)
            << errors();
    }
}

// `kalimo config --check` lists each problem of the settings in force, with the file
// and key, and fails; the installed settings alone have none.
TEST_F(UserSettings, CheckListsEveryProblemOfTheSettingsInForce) {
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> lines;   // each in the output, after the file's name
    } cases[] = {
        {"the installed settings", "", {}},
        {"numbers and folders",
         "[TRADUTOR]\nVELOCIDADE=abc\n[SERVFALA]\nTIPOSAPI=7\nTOM=150\n[SINTETIZADOR]\nPAUSAVIRG3=-150\n"
         "INTERPAL1=10x\nLETRAS2=/naoexiste/letras2/\n",
         {": [TRADUTOR] VELOCIDADE=abc: not a whole number; 3 is taken",
          ": [SERVFALA] TIPOSAPI=7: not a server kind (3, 4, 5 or 54); it speaks as kind 4",
          ": [SERVFALA] TOM=150: outside 0..99; 0 is taken",
          ": [SINTETIZADOR] PAUSAVIRG3=-150: outside 0..5000; 150 is taken",
          ": [SINTETIZADOR] INTERPAL1=10x: text after the number; 10 is taken",
          ": [SINTETIZADOR] LETRAS2=/naoexiste/letras2/: the folder /naoexiste/letras2/ does not exist"}},
        {"a voice the server lacks", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=54\nVOZ=9999\nVELOCIDADE=-11\n",
         {": [SERVFALA] VOZ=9999: the speech server of kind 54 has ",
          ": [SERVFALA] VELOCIDADE=-11: outside -10..10; 0 is taken"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings(c.file);
        const int code = run({"config", "--check"});
        const std::string out = output();
        EXPECT_EQ(code, c.lines.empty() ? 0 : 1) << out << errors();
        for (const std::string& line : c.lines) EXPECT_NE(out.find(userFile + line), std::string::npos) << out;
        std::size_t count = 0;
        for (char ch : out) count += ch == '\n';
        EXPECT_EQ(count, c.lines.empty() ? 1u : c.lines.size()) << out;
    }
}

// What Windows editors write: a byte order mark hid the first section, and UTF-8
// accents named a folder that does not exist. Every encoding reads as the same
// settings, in the user's copy and in the Windows directory's alike, and says which
// encoding it was.
TEST_F(UserSettings, AFileSavedInUtf8OrUtf16ReadsAsTheSameSettings) {
    const std::string accented = dir + "/Concei\xC3\xA7\xC3\xA3o";   // Conceição
    fs::create_directories(accented);
    fs::create_directory_symlink(fs::canonical(kData + "/difones"), accented + "/difones");
    const std::string text = "[TRADUTOR]\r\nVELOCIDADE=2\r\nDIRDIFONES=" + accented + "/difones/\r\n";
    auto utf16 = [&](bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        std::string cp = formats::utf8ToCp1252(text);
        for (unsigned char c : cp) {
            char32_t u = formats::cp1252ToUnicode(c);
            char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const struct {
        const char* encoding;   // as told; "" for none
        std::string bytes;
    } cases[] = {
        {"", formats::utf8ToCp1252(text)},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text},
        {"UTF-8", text},
        {"UTF-16 (little-endian)", utf16(false)},
        {"UTF-16 (big-endian)", utf16(true)},
    };
    const std::string windows = dir + "/windows";
    fs::create_directories(windows);
    settings("[TRADUTOR]\nVELOCIDADE=2\n");
    const std::string usual = speak("oi");
    for (const auto& c : cases) {
        for (const std::string& where : {std::string(), windows}) {
            SCOPED_TRACE(std::string(c.encoding) + (where.empty() ? " user's copy" : " Windows directory"));
            const std::string file = (where.empty() ? dir + "/.config/kalimo" : where) + "/KALIMO.INI";
            fs::remove(userFile);
            settings(c.bytes, file);
            ASSERT_EQ(run({"config", "TRADUTOR", "VELOCIDADE"}, where), 0) << errors();
            EXPECT_EQ(output(), "2\n");   // the first key of the first section
            if (*c.encoding)
                EXPECT_NE(errors().find(file + ": read as " + c.encoding + " "), std::string::npos) << errors();
            else
                EXPECT_EQ(errors(), file + "\n");
            ASSERT_EQ(run({"config", "TRADUTOR", "DIRDIFONES"}, where), 0) << errors();
            EXPECT_EQ(output(), accented + "/difones/\n");
            // The accented folder is the voice's: it speaks. (A Windows directory's copy
            // is read alone, and this one names no database.)
            if (where.empty()) {
                fs::remove(dir + "/x.wav");
                EXPECT_EQ(run({"speak", "oi", "-w", dir + "/x.wav"}), 0) << errors();
                EXPECT_EQ(readFile(dir + "/x.wav"), usual);
            }
            fs::remove(file);
        }
    }
}

// Folders deeper than the old 80-byte buffers, whether named in the settings or
// taken as the default beside the programs: the voice is found, nothing is cut.
TEST_F(UserSettings, DeepFoldersAreReadWhole) {
    std::string deep = dir;
    while (deep.size() < dir.size() + 300) deep += "/uma pasta bem funda de nome comprido";
    fs::create_directories(deep);
    for (const char* folder : {"letras", "difones"})
        fs::create_directory_symlink(fs::canonical(kData + "/" + folder), deep + "/" + folder);
    const struct {
        const char* what;
        std::string settings, dataDirectory;
    } cases[] = {
        {"named in the settings", "[TRADUTOR]\nDIRLETRAS=" + deep + "/letras\nDIRDIFONES=" + deep + "/difones/\n", ""},
        {"the default of an installation that sits deep", "", deep},
    };
    const std::string usual = speak("oi");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings(c.settings);
        fs::remove(dir + "/x.wav");
        EXPECT_EQ(run({"speak", "oi", "-w", dir + "/x.wav"}, "", c.dataDirectory), 0) << errors();
        EXPECT_EQ(readFile(dir + "/x.wav"), usual);
        EXPECT_EQ(run({"config", "--check"}, "", c.dataDirectory), 0) << output();
    }
}

}  // namespace
