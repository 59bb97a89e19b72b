// The generated diphone databases as the synthesizer reads them: five of them, each
// an index of 15-byte records sorted by name that points only inside its data file;
// every unit sound (not empty, not silence, not clipped, voiced at the one pitch
// where it has a vowel); the units that text needs all there; slower speeds with
// longer units; and the staged settings naming the databases, with a cut that
// leaves the glide and closing-consonant units whole and stops syllables quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "diphone/translator.h"
#include "diphone/units.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "support/ci.h"

namespace {

namespace fs = std::filesystem;

const std::string kDiphones = KALIMO_BIN_DIR "/../share/kalimo/difones";
const std::string kConfig = KALIMO_BIN_DIR "/../etc/kalimo/KALIMO.INI";

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Database {
    std::vector<std::uint8_t> index, data;
    std::map<std::string, std::vector<std::uint8_t>> units;  // filled by load() when the index is sound
};

// Reads DIFONESn and checks the index against the data file on the way.
::testing::AssertionResult load(int n, Database& db) {
    const std::string base = kDiphones + "/DIFONES" + std::to_string(n);
    db.index = readAll(base + ".IND");
    db.data = readAll(base + ".DIF");
    if (db.index.empty() || db.data.empty()) return ::testing::AssertionFailure() << base << " is missing or empty";
    if (db.index.size() % 15 != 0) return ::testing::AssertionFailure() << base << ".IND is not whole records";
    std::string previous;
    std::size_t covered = 0;
    for (std::size_t at = 0; at < db.index.size(); at += 15) {
        const std::uint8_t* r = &db.index[at];
        if (r[0] < 1 || r[0] > 8) return ::testing::AssertionFailure() << "record " << at / 15 << ": length " << +r[0];
        const std::string name(reinterpret_cast<const char*>(r + 1), r[0]);
        for (char c : name)
            if (!(c == '$' || (c >= 'A' && c <= 'Z')))
                return ::testing::AssertionFailure() << "name \"" << name << "\"";
        if (at > 0 && !(previous < name))
            return ::testing::AssertionFailure() << previous << " before " << name << ": not sorted";
        const std::size_t count = r[9] | r[10] << 8;
        const std::size_t offset = r[11] | r[12] << 8 | r[13] << 16 | static_cast<std::size_t>(r[14]) << 24;
        if (count == 0 || offset + count > db.data.size())
            return ::testing::AssertionFailure() << name << ": " << count << " samples at " << offset << " of "
                                                 << db.data.size();
        db.units[name].assign(db.data.begin() + offset, db.data.begin() + offset + count);
        covered += count;
        previous = name;
    }
    if (covered != db.data.size())
        return ::testing::AssertionFailure() << base << ".DIF holds " << db.data.size() << " bytes, the units "
                                             << covered;
    return ::testing::AssertionSuccess();
}

std::string setting(const std::string& key) {
    return platform::getProfileString("SINTETIZADOR", key, "", 255, platform::corePath(kConfig));
}

#define SKIP_WITHOUT_DIPHONES()                                                                      \
    do {                                                                                             \
        if (!fs::exists(kDiphones + "/DIFONES1.IND")) KALIMO_SKIP_OR_FAIL_ON_CI("diphone data not built (KALIMO_VOICES)"); \
    } while (0)

TEST(DiphoneUnits, EveryDatabaseIsWellFormedAndEveryUnitSounds) {
    SKIP_WITHOUT_DIPHONES();
    for (int n = 1; n <= 5; ++n) {
        Database db;
        ASSERT_TRUE(load(n, db)) << "DIFONES" << n;
        for (const auto& [name, s] : db.units) {
            int peak = 0;
            std::size_t run = 0, longestRun = 0;
            for (std::uint8_t v : s) {
                peak = std::max(peak, std::abs(v - 128));
                run = (v == 0 || v == 255) ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
            EXPECT_GE(peak, 3) << name << " of DIFONES" << n << " is silence";
            EXPECT_LE(peak, 120) << name << " of DIFONES" << n << " is near clipping";
            EXPECT_EQ(longestRun, 0u) << name << " of DIFONES" << n << " clips";
            // Units are joined end to end: none may start or end in the middle of a swing.
            EXPECT_LE(std::abs(s.front() - 128), 4) << name << " of DIFONES" << n;
            EXPECT_LE(std::abs(s.back() - 128), 4) << name << " of DIFONES" << n;
        }
    }
}

// A unit with a vowel is voice, not noise, at the one pitch that lets units join
// (about 100 Hz, a period of 110 samples): its loudest 30 ms repeat themselves one
// period later.
TEST(DiphoneUnits, UnitsWithAVowelAreVoicedAtOnePitch) {
    SKIP_WITHOUT_DIPHONES();
    constexpr std::size_t kWindow = 330, kShortest = 95, kLongest = 125;
    for (int n = 1; n <= 5; ++n) {
        Database db;
        ASSERT_TRUE(load(n, db));
        for (const auto& [name, u] : db.units) {
            std::string body = name.substr(1);
            for (const std::string mark : {"CIRC", "TIL"})
                if (body.size() >= mark.size() && body.compare(body.size() - mark.size(), mark.size(), mark) == 0)
                    body.resize(body.size() - mark.size());
            if (body.find_first_of("AEIOU") == std::string::npos || u.size() < kWindow + kLongest) continue;
            std::size_t loudest = 0;
            double most = -1;
            for (std::size_t at = 0; at + kWindow + kLongest <= u.size(); at += 55) {
                double e = 0;
                for (std::size_t i = at; i < at + kWindow; ++i) e += (u[i] - 128.0) * (u[i] - 128.0);
                if (e > most) most = e, loudest = at;
            }
            double best = 0;
            for (std::size_t lag = kShortest; lag <= kLongest; ++lag) {
                double xy = 0, xx = 0, yy = 0;
                for (std::size_t i = loudest; i < loudest + kWindow; ++i) {
                    const double x = u[i] - 128.0, y = u[i + lag] - 128.0;
                    xy += x * y, xx += x * x, yy += y * y;
                }
                best = std::max(best, xy / std::sqrt(xx * yy + 1e-9));
            }
            EXPECT_GE(best, 0.5) << name << " of DIFONES" << n << " is not voiced at the units' pitch";
        }
    }
}

TEST(DiphoneUnits, EveryDatabaseHoldsTheSameUnitsAndTheKeyOnes) {
    SKIP_WITHOUT_DIPHONES();
    Database first;
    ASSERT_TRUE(load(1, first));
    for (const char* name : {"$A", "$E", "$I", "$O", "$U", "$KA", "$ZA", "$NN", "$ACIRC", "$ATIL", "$KACIRC", "$KATIL",
                             "$AY", "$EW", "$EYCIRC", "$AWTIL", "$AYTIL", "$OYTIL", "$S", "$R", "$AR", "$P", "$LYA",
                             "$NHA", "$RRA", "$DJI", "$TCHI", "$KSA", "$KWA", "$GWA", "$TCHETIL", "$CIRC", "$TIL"})
        EXPECT_TRUE(first.units.count(name)) << name;
    for (int n = 2; n <= 5; ++n) {
        Database db;
        ASSERT_TRUE(load(n, db));
        ASSERT_EQ(db.units.size(), first.units.size()) << "DIFONES" << n;
        EXPECT_TRUE(std::equal(db.units.begin(), db.units.end(), first.units.begin(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }))
            << "DIFONES" << n;
    }
}

TEST(DiphoneUnits, SlowerSpeedsHaveLongerUnits) {
    SKIP_WITHOUT_DIPHONES();
    std::vector<Database> dbs(5);
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(load(n, dbs[n - 1]));
    for (int n = 2; n <= 5; ++n) {
        EXPECT_LT(dbs[n - 1].data.size(), dbs[n - 2].data.size()) << "DIFONES" << n;
        for (const char* name : {"$KA", "$MU", "$SECIRC"})
            EXPECT_LT(dbs[n - 1].units[name].size(), dbs[n - 2].units[name].size()) << name << " DIFONES" << n;
    }
}

// The synthesizer cuts an unstressed unit of more than two characters down to the
// speed's keep; the units that end in a glide, a closing consonant or the nasal
// tail lose what matters with it unless they fit in it. The staged settings are
// what the programs read.
TEST(DiphoneUnits, TheStagedSettingsNameTheDatabasesAndSpareTheirTailUnits) {
    SKIP_WITHOUT_DIPHONES();
    for (int n = 1; n <= 5; ++n) {
        const std::string s = std::to_string(n);
        const std::string name = setting("DIFONES" + s);
        EXPECT_TRUE(fs::exists(kDiphones + "/" + name + ".IND") && fs::exists(kDiphones + "/" + name + ".DIF"))
            << "DIFONES" << s << "=" << name;
        Database db;
        ASSERT_TRUE(load(n, db));
        const std::size_t keep = std::strtoul(setting("SOBRAFON" + s).c_str(), nullptr, 10);
        const std::size_t cut = std::strtoul(setting("CORTEFON" + s).c_str(), nullptr, 10);
        ASSERT_GT(keep, 0u) << n;
        ASSERT_GT(cut, 0u) << n;
        for (const char* tail : {"$AY", "$EYCIRC", "$OWCIRC", "$AWTIL", "$EYTIL", "$IW", "$AR", "$IZ", "$NN"})
            EXPECT_LE(db.units[tail].size(), keep) << tail << " of DIFONES" << n;
        // A stressed syllable is long enough for the cut to leave a syllable.
        EXPECT_GE(db.units["$KA"].size(), cut + keep / 2) << n;
    }
    for (const char* rules : {"regras.rgr", "portug.exc"}) EXPECT_TRUE(fs::exists(kDiphones + "/" + rules)) << rules;
}

// An unstressed syllable stops without a fade where the cut of the staged settings
// ends it; the units are made so that this falls on a quiet end of a pitch period
// (mid-vowel it would click against the next unit's silent start).
TEST(DiphoneUnits, UnstressedSyllablesStopQuietlyAtTheConfiguredCut) {
    SKIP_WITHOUT_DIPHONES();
    for (int n = 1; n <= 5; ++n) {
        const std::string s = std::to_string(n);
        const long keep = std::strtol(setting("SOBRAFON" + s).c_str(), nullptr, 10);
        const long cut = std::strtol(setting("CORTEFON" + s).c_str(), nullptr, 10);
        Database db;
        ASSERT_TRUE(load(n, db));
        int stopped = 0;
        for (const auto& [name, u] : db.units) {
            const long length = static_cast<long>(u.size());
            if (name.size() <= 2) continue;  // never cut
            const long end = length - cut >= keep ? length - cut : std::min(length, keep);
            if (end >= length) continue;
            ++stopped;
            int loudest = 0;
            for (long i = end - 3; i < end; ++i) loudest = std::max(loudest, std::abs(u[i] - 128));
            EXPECT_LE(loudest, 24) << name << " of DIFONES" << n << " stops at " << end << " of " << length;
        }
        EXPECT_GT(stopped, 300) << "DIFONES" << n << ": the cut reaches hardly any syllable";
    }
}

// Ordinary text through the staged rules asks only for units the database holds.
TEST(DiphoneUnits, TheUnitsOfOrdinaryTextAreAllThere) {
    SKIP_WITHOUT_DIPHONES();
    Database db;
    ASSERT_TRUE(load(3, db));
    diphone::Translator translator;
    ASSERT_TRUE(translator.loadRules(platform::corePath(kDiphones + "/regras.rgr")));
    ASSERT_TRUE(translator.loadExceptions(platform::corePath(kDiphones + "/portug.exc")));
    // Code page 1252, as the console hands text to the translator.
    for (const char* text :
         {"Criador de \xed" "cone na \xe1rea de trabalho", "Qual o nome do \xed" "cone?",
          "Que programa o \xed" "cone acionar\xe1?",
          "Aperte ENTER para criar o \xed" "cone ou ESC para desistir", "Informe uma letra de A a Z para o atalho",
          "N\xe3o h\xe1 muito o que dizer: os irm\xe3os p\xf5" "em p\xe3" "es e ma\xe7\xe3s nas m\xe3" "es.",
          "Quando a guerra acabou, o ninho da andorinha ficou vazio; ningu\xe9m sabe por qu\xea."}) {
        const diphone::UnitResolution r = diphone::resolveUnits(
            translator.translateText(text),
            [&](const std::string& name) { return name[0] != '$' || db.units.count(name) > 0; });
        for (const std::string& missing : r.missing)
            EXPECT_GT(missing.size(), 8u) << missing << " is asked for by \"" << text << "\"";
        EXPECT_TRUE(r.noise.empty() && r.silent.empty()) << text;
    }
}

}  // namespace
