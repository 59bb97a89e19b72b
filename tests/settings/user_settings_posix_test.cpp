// The settings as a user meets them through the real programs: a user's own copy of
// KALIMO.INI over the installed one, saved by whatever editor, holding numbers that
// no speech can use, or folders deeper than any buffer.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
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
            const std::string& dataDirectory = "", const std::vector<std::string>& language = {}) {
        std::vector<std::string> environment = {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/.config",
                                                "XDG_CONFIG_DIRS=" + dir + "/none", "KALIMO_WINDIR=" + windowsDirectory,
                                                "KALIMO_DATADIR=" + dataDirectory};
        environment.insert(environment.end(), language.begin(), language.end());
        return runProgram("kalimo", arguments, environment, dir + "/out.txt", dir + "/err.txt");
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
          ": [SERVFALA] TOM=150: outside 0..99 for server kind 7; 0 is taken",
          ": [SINTETIZADOR] PAUSAVIRG3=-150: outside 0..5000; 150 is taken",
          ": [SINTETIZADOR] INTERPAL1=10x: text after the number; 10 is taken",
          ": [SINTETIZADOR] LETRAS2=/naoexiste/letras2/: the folder /naoexiste/letras2/ does not exist"}},
        {"a voice the server lacks", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=54\nVOZ=9999\nVELOCIDADE=-11\n",
         {": [SERVFALA] VOZ=9999: the speech server of kind 54 has ",
          ": [SERVFALA] VELOCIDADE=-11: outside -10..10 for server kind 54; 0 is taken"}},
        // Reading passes over names it does not know; the check is where a slip shows.
        {"names that are not read",
         "[TRADUTO]\r\nVELOCIDADE=1\r\n[TRADUTOR]\r\nVELOCIDAD=1\r\n[kalimo]\r\nprog.pdf=evince\r\n"
         "PROG.HTML=x\r\n[MINHAS]\r\nA=1\r\n",
         {": [TRADUTO]: no such section: its keys are not read; did you mean [TRADUTOR]?",
          ": [TRADUTOR] VELOCIDAD=1: no such key: it is not read; did you mean VELOCIDADE?",
          ": [kalimo] PROG.HTML=x: no such key: it is not read; did you mean PROG.HTM?",
          ": [MINHAS]: no such section: its keys are not read"}},
        {"a file that is not text", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR[TRADUTOR]\x01", 23),
         {": not a settings file: it is not text"}},
        {"words that are none of their key's",
         "[TRADUTOR]\nSAPI=talvez\n[SERVFALA]\nTIPOSAPI=54\n[KALIMO]\nATALHO=icone\n[SINTETIZADOR]\n"
         "RAPIDINHO3=talvez\nCORTAFALA1=nao\n[VIDEO]\nCORESFIXAS=x\nCANTOTELA=NAO\nLENTO=sim\n",
         {": [TRADUTOR] SAPI=talvez: neither S nor N; a speech server speaks, as for S",
          ": [KALIMO] ATALHO=icone: neither LNK nor DESKTOP; the host's own kind of shortcut is written",
          ": [SINTETIZADOR] RAPIDINHO3=talvez: neither S nor N; it counts as S",
          ": [VIDEO] CORESFIXAS=x: neither S nor N; it counts as N"}},
        {"words of their keys, in any case", "[TRADUTOR]\nsapi=sim\n[SERVFALA]\nTIPOSAPI=54\n[KALIMO]\nATALHO=lnk\n", {}},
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

// A Brazilian user reads every problem in Portuguese, at run time as in the check.
TEST_F(UserSettings, ProblemsAreToldInTheLanguageOfTheLocale) {
    const std::vector<std::string> portuguese = {"LANG=pt_BR.UTF-8", "LC_ALL=", "LC_MESSAGES="};
    settings("[TRADUTOR]\nVELOCIDADE=9\nVELOCIDAD=1\nSAPI=talvez\n[SERVFALA]\nTIPOSAPI=3\nTOM=12\n[TRADUTO]\n");
    EXPECT_EQ(run({"config", "--check"}, "", "", portuguese), 1);
    for (const char* told : {"[TRADUTOR] VELOCIDADE=9: fora de 1..5; vale 3",
                             "[TRADUTOR] VELOCIDAD=1: essa chave não existe: ela não é lida; você quis dizer VELOCIDADE?",
                             "[TRADUTOR] SAPI=talvez: nem S nem N; fala um servidor de fala, como com S",
                             "[SERVFALA] TOM=12: fora de -11..11 para o servidor do tipo 3; vale 0",
                             "[TRADUTO]: essa seção não existe: suas chaves não são lidas; você quis dizer [TRADUTOR]?"})
        EXPECT_NE(output().find(userFile + ": " + told), std::string::npos) << told << "\n" << output();
    settings("[TRADUTOR]\nVELOCIDADE=9\n");
    fs::remove(dir + "/x.wav");
    EXPECT_EQ(run({"speak", "oi", "-w", dir + "/x.wav"}, "", "", portuguese), 0);
    EXPECT_NE(errors().find(userFile + ": [TRADUTOR] VELOCIDADE=9: fora de 1..5; vale 3"), std::string::npos) << errors();
}

// Reading passes over names it does not know, whatever the check says of them: the
// speech is the installed settings', and nothing is told at run time.
TEST_F(UserSettings, ReadingPassesOverNamesItDoesNotKnow) {
    settings("");
    const std::string usual = speak("casa");
    settings("[TRADUTO]\nVELOCIDADE=1\n[TRADUTOR]\nVELOCIDAD=1\nSAPI=N\n[MINHAS]\nA=1\n");
    EXPECT_EQ(speak("casa"), usual);
    EXPECT_EQ(errors(), "");
}

// The server's speed and pitch take what the kind in force does with them: the engine
// and the two voice classes a rate of -10 to 10 (the engine's pitch scales its tune,
// -11 to 11), the engine modes words a minute and a pitch to 99. Without a kind (or
// with another number) the engine modes open, but a speed above 10 is none.
TEST_F(UserSettings, ServerSpeedAndPitchTakeTheRangeOfTheKindInForce) {
    const struct {
        const char* kind;   // TIPOSAPI, "" for none
        int speedLow, speedHigh;
        std::optional<std::pair<int, int>> pitch;   // nullopt: the kind reads no pitch
    } cases[] = {
        {"", 0, 10, {{0, 99}}},       {"3", -10, 10, {{-11, 11}}}, {"4", 0, 450, {{0, 99}}},
        {"5", -10, 10, std::nullopt}, {"54", -10, 10, std::nullopt}, {"7", 0, 10, {{0, 99}}},
    };
    for (const auto& c : cases) {
        const std::string kind = *c.kind ? std::string("TIPOSAPI=") + c.kind + "\n" : "";
        const std::string shownKind = *c.kind ? c.kind : "0";
        auto check = [&](int speed, int pitch) {
            settings("[SERVFALA]\n" + kind + "VELOCIDADE=" + std::to_string(speed) + "\nTOM=" + std::to_string(pitch) + "\n");
            run({"config", "--check"});
            return output();
        };
        const int pitchLow = c.pitch ? c.pitch->first : -1000000, pitchHigh = c.pitch ? c.pitch->second : 1000000;
        SCOPED_TRACE(std::string("kind ") + shownKind);
        for (auto [speed, pitch] : {std::pair{c.speedLow, pitchHigh}, std::pair{c.speedHigh, pitchLow}}) {
            const std::string out = check(speed, pitch);
            EXPECT_EQ(out.find("VELOCIDADE="), std::string::npos) << out;
            EXPECT_EQ(out.find("TOM="), std::string::npos) << out;
        }
        const std::string speedRange = std::to_string(c.speedLow) + ".." + std::to_string(c.speedHigh);
        const std::string pitchRange = std::to_string(pitchLow) + ".." + std::to_string(pitchHigh);
        for (auto [speed, pitch] : {std::pair{c.speedLow - 1, pitchHigh + 1}, std::pair{c.speedHigh + 1, pitchLow - 1}}) {
            const std::string out = check(speed, pitch);
            const std::string told = " for server kind " + shownKind + "; 0 is taken";
            EXPECT_NE(out.find("VELOCIDADE=" + std::to_string(speed) + ": outside " + speedRange + told), std::string::npos)
                << out;
            if (c.pitch)
                EXPECT_NE(out.find("TOM=" + std::to_string(pitch) + ": outside " + pitchRange + told), std::string::npos)
                    << out;
            else
                EXPECT_EQ(out.find("TOM="), std::string::npos) << out;
        }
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
