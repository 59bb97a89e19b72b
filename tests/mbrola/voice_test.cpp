// The voice the build made: every pair of the phoneme set is a diphone, its list and
// registry entry say so, and it is the same bytes however many jobs made it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../../bench/mbrola/measure.h"
#include "../../voices/mbrola/phoneme_names.h"
#include "../../voices/mbrola/zero_runs.h"
#include "mbrola/mbrola_fixture.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "voice_database.h"

using namespace mbrolatest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> phonemeSet() {
    return mbrolavoice::readPhonemeNames(std::string(KALIMO_SOURCE_DIR) + "/voices/tts/PHONEMES");
}

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path voiceBuilder() { return fs::path(KALIMO_BIN_DIR).parent_path() / "voices/mbrola/kalimo-mbrolavoice"; }

}  // namespace

TEST_F(Synth, EveryPairOfThePhonemeSetIsSpokenWithoutSubstitution) {
    const auto names = phonemeSet();
    ASSERT_GT(names.size(), 30u);
    std::vector<std::string> silent;
    for (const std::string& a : names)
        for (const std::string& b : names) {
            reset_MBR();
            std::string lines = "_ 40\n" + a + " 80 50 110\n" + b + " 80 50 110\n_ 40\n";
            ASSERT_EQ(write_MBR(lines.c_str()), 0) << a << "-" << b << ": " << errorText();
            flush_MBR();
            auto s = readAll();
            // Around the join of the two (from the middle of one to the middle of the other).
            if (a != "_" && b != "_" && measure::rms(s, 1280, 2560) < 30) silent.push_back(a + "-" + b);
        }
    // Pairs of two closures may be silent by nature; anything else is a lost diphone.
    for (const std::string& pair : silent) {
        auto dash = pair.find('-');
        std::set<std::string> closures{"p", "t", "k", "b", "d", "g", "tx", "dj"};
        EXPECT_TRUE(closures.count(pair.substr(0, dash)) && closures.count(pair.substr(dash + 1))) << pair;
    }
}

TEST(Voice, EveryHalfOfADiphoneHasGrainsOfItsOwn) {
    // A half with no pitch mark inside it would be spoken with the grains of the
    // phoneme beside it, and so would one whose only mark sits on the transition, within
    // a quarter period of the boundary; the grains at a diphone's ends must be whole.
    kmbrola::Database db;
    std::string error;
    ASSERT_TRUE(kmbrola::loadDatabaseFile(voicePath().c_str(), db, error)) << error;
    const double quarter = db.period / 4, room = db.period + quarter + 1;
    for (const kmbrola::Diphone& d : db.diphones) {
        const std::string name = db.phonemes[d.left] + "-" + db.phonemes[d.right];
        const std::uint32_t* m = db.marksOf(d);
        const std::uint32_t* end = m + d.markCount;
        EXPECT_GE(d.context, db.period) << name;
        if (d.boundary >= db.period) {
            EXPECT_LT(*m, d.boundary) << name << ": its first phoneme";
        }
        if (d.count - d.boundary >= db.period) {
            EXPECT_GE(*(end - 1), d.boundary) << name << ": its second phoneme";
        }
        if (d.boundary >= room) {
            EXPECT_LT(*m + quarter, d.boundary) << name << ": its first phoneme, off the transition";
        }
        if (d.count - d.boundary >= room) {
            EXPECT_GE(*(end - 1), d.boundary + quarter) << name << ": its second phoneme, off the transition";
        }
    }
}

TEST(Voice, NoDiphoneFallsToDigitalSilenceInsideVoicedSound) {
    // Silence inside a stop's half is its closure; anywhere else between voiced sounds
    // it is heard as a dropout.
    kmbrola::Database db;
    std::string error;
    ASSERT_TRUE(kmbrola::loadDatabaseFile(voicePath().c_str(), db, error)) << error;
    const std::set<std::string> stops{"p", "t", "k", "b", "d", "g", "tx", "dj"};
    std::vector<std::string> dropouts;
    for (std::size_t i = 0; i < db.diphones.size(); ++i) {
        const kmbrola::Diphone& d = db.diphones[i];
        const std::int16_t* s = db.diphoneSamples(static_cast<int>(i)) - d.context;
        const long n = static_cast<long>(d.count) + 2 * d.context;
        for (mbrolavoice::ZeroRun run; (run = mbrolavoice::zeroRunInVoice(s, n, static_cast<int>(db.rate), 32768.0,
                                                                           run.start < 0 ? 0 : run.start + run.length))
                                           .start >= 0;) {
            const long at = run.start - d.context;
            const std::string& phoneme = db.phonemes[at < static_cast<long>(d.boundary) ? d.left : d.right];
            if (!stops.count(phoneme))
                dropouts.push_back(db.phonemes[d.left] + "-" + db.phonemes[d.right] + " at " + std::to_string(at));
        }
    }
    EXPECT_TRUE(dropouts.empty()) << dropouts.size() << " dropouts, the first " << dropouts.front();
}

TEST(Voice, TheBuilderRefusesACarrierThatFallsSilentInsideVoicedSound) {
    struct Case {
        const char* carrier;
        bool refused;
    };
    // Blanks make words, and the engine puts a gap of digital silence between two.
    for (const Case& c : {Case{"p'a t a m a", true}, Case{"p'a t i v a", true}, Case{"p'atama", false},
                          Case{"p'at,iva", false}, Case{"p'alba", false}}) {
        std::string cmd = "'" + voiceBuilder().string() + "' --check \"" + c.carrier + "\" 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()) != 0, c.refused) << c.carrier;
    }
}

TEST(Voice, DiphoneListAndRegistryNameTheVoice) {
    std::string dfn = fileText(KALIMO_MBROLA_DIPHONE_LIST);
    const auto names = phonemeSet();
    for (const std::string& a : names)
        for (const std::string& b : names) EXPECT_NE(dfn.find("\n" + a + "-" + b + "\r\n"), std::string::npos) << a << "-" << b;

    std::string reg = fileText(fs::path(KALIMO_BIN_DIR).parent_path() / "etc/kalimo/mbrola.reg");
    std::string canonical = fs::canonical(voicePath()).string();
    EXPECT_EQ(reg, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n@=\"" +
                       formats::utf8ToCp1252(fs::path(voicePath()).lexically_normal().string()) + "\"\r\n");   // in code page 1252
    EXPECT_EQ(fs::path(voicePath()).filename().string().size(), 3u) << "the directory is the value minus three characters";
}

TEST(Voice, RegistryFileIsCodePage1252WithEscapes) {
    fs::path out = fs::temp_directory_path() / ("mbrola-" + std::to_string(::getpid()) + ".reg");
    auto run = [&](const std::string& path) {
        return std::system(("'" + voiceBuilder().string() + "' --registry '" + path + "' '" + out.string() + "' 2>/dev/null").c_str());
    };
    ASSERT_EQ(run("/opt/voz\\ção\"x/br4"), 0);
    EXPECT_EQ(fileText(out), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n"
                             "@=\"/opt/voz\\\\\xE7\xE3o\\\"x/br4\"\r\n");
    EXPECT_NE(run("/opt/\xE2\x82\xAC\xE4\xB8\xAD/br4"), 0) << "a name code page 1252 lacks, and no voice there";
    // Installed under such a name, the voice is named by the short name, which the
    // engine's file opening takes back to the voice.
    fs::path home = fs::temp_directory_path() / ("mbrola-" + std::to_string(::getpid()) + "-\xE4\xB8\xAD\xE6\x96\x87");
    fs::create_directories(home);
    fs::copy_file(voicePath(), home / "br4");
    ASSERT_EQ(run((home / "br4").string()), 0);
    std::string text = fileText(out);
    const std::string start = "@=\"", end = "\"\r\n";
    ASSERT_NE(text.find(start), std::string::npos);
    std::string value = text.substr(text.find(start) + start.size());
    value = value.substr(0, value.find(end));
    EXPECT_EQ(value.find('\xE4'), std::string::npos) << value;
    EXPECT_NE(value.find('~'), std::string::npos) << value;
    EXPECT_TRUE(fs::equivalent(platform::hostPath(value), home / "br4")) << value;
    fs::remove_all(home);
    fs::remove(out);
}

TEST(Voice, SameBytesWhateverTheNumberOfJobs) {
    fs::path dir = fs::temp_directory_path() / ("mbrola-voice-" + std::to_string(::getpid()));
    std::string cmd = "'" + voiceBuilder().string() + "' --phonemes '" + KALIMO_SOURCE_DIR +
                      "/voices/tts/PHONEMES' --out '" + dir.string() + "' --jobs 3 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fileText(dir / "br4") == fileText(voicePath()));
    EXPECT_EQ(fileText(dir / "portug.dfn"), fileText(KALIMO_MBROLA_DIPHONE_LIST));
    fs::remove_all(dir);
}
