// The generated recordings as the players read them: every sound the console asks
// for exists in the staged letters directory, in the one format the word joiner and
// the synthesizer copy without looking (canonical 44-byte header, 11025 Hz, 8-bit,
// mono), at one loudness, starting and ending on exact silence; the telephone tones
// sound their two frequencies; the staged KALIMO.INI leads the programs to the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/platform.h"
#include "support/ci.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The Windows zip: the programs, KALIMO.INI and the data in one folder.
const std::string kPrograms = KALIMO_BIN_DIR "/../package";
const std::string kData = kPrograms;
const std::string kConfig = kData + "/KALIMO.INI";
#else
const std::string kPrograms = KALIMO_BIN_DIR;
const std::string kData = KALIMO_BIN_DIR "/../share/kalimo";
const std::string kConfig = KALIMO_BIN_DIR "/../etc/kalimo/KALIMO.INI";
#endif
const std::string kLetters = kData + "/letras";

// A folder of the staged settings as the host names it: an '@' stands for the program
// directory, which is written relative to the programs.
std::string stagedFolder(const std::string& value) {
    if (value.empty() || value[0] != '@') return platform::hostPath(value);
    std::string program = platform::getProfileString("KALIMO", "PGMKALIMO", "", 255, platform::corePath(kConfig));
    return kPrograms + "/" + platform::hostPath(program) + platform::hostPath(value.substr(1));
}

std::vector<std::string> spokenNames() {
    std::vector<std::string> names;
    for (int c = 0; c < 256; ++c)
        if (c != 1 && c != 129 && c != 141 && c != 143 && c != 144 && c != 157) names.push_back("_" + std::to_string(c));
    for (const char* w : {"zero",    "um",      "uma",     "dois",    "duas",    "tres",    "quatro",  "cinco",
                          "seis",    "sete",    "oito",    "nove",    "dez",     "onze",    "doze",    "treze",
                          "quatorz", "quinze",  "dezesse", "dezeset", "dezoito", "dezenov", "vinte",   "trinta",
                          "quarent", "cinquen", "sessent", "setenta", "oitenta", "noventa", "cem",     "cento",
                          "duzento", "trezent", "quatroc", "quinhen", "seiscen", "setecen", "oitocen", "novecen",
                          "mil",     "milhao",  "milhoes", "bilhao",  "bilhoes", "e"})
        names.push_back(std::string("_") + w);
    for (const char* w : {"Domingo", "Segunda", "Terca",   "Quarta",  "Quinta",  "Sexta",   "Sabado",
                          "Janeiro", "Feverei", "Marco",   "Abril",   "Maio",    "Junho",   "Julho",
                          "Agosto",  "Setembr", "Outubro", "Novembr", "Dezembr", "primeir", "de",
                          "hora",    "horas",   "minuto",  "minutos"})
        names.push_back(std::string("_") + w);
    for (const char* w : {"MENOS", "DEL", "FALACI", "FALDLG", "VELOC", "APFCPO", "APICPO", "CPOAPA"})
        names.push_back(std::string("_") + w);
    // Alt+Right asks for the letter under the cursor by its own code, small or capital.
    for (int c = 'A'; c <= 'Z'; ++c) names.push_back("_FON" + std::to_string(c));
    for (int c = 'a'; c <= 'z'; ++c) names.push_back("_FON" + std::to_string(c));
    return names;
}

struct Tone {
    std::string key;
    double low, high;
};
const std::vector<Tone> kTones = {{"1", 697, 1209}, {"2", 697, 1336}, {"3", 697, 1477}, {"4", 770, 1209},
                                  {"5", 770, 1336}, {"6", 770, 1477}, {"7", 852, 1209}, {"8", 852, 1336},
                                  {"9", 852, 1477}, {"X", 941, 1209}, {"0", 941, 1336}, {"#", 941, 1477}};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Checks the header and returns the samples; the failure names the file.
::testing::AssertionResult canonicalWav(const std::string& name, std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> b = readAll(kLetters + "/" + name + ".wav");
    if (b.empty()) return ::testing::AssertionFailure() << name << ".wav is missing or empty";
    if (b.size() <= 44) return ::testing::AssertionFailure() << name << ".wav has no samples";
    std::size_t data = b.size() - 44;
    bool ok = std::memcmp(&b[0], "RIFF", 4) == 0 && le32(b, 4) == data + 36 && std::memcmp(&b[8], "WAVE", 4) == 0 &&
              std::memcmp(&b[12], "fmt ", 4) == 0 && le32(b, 16) == 16 && le16(b, 20) == 1 && le16(b, 22) == 1 &&
              le32(b, 24) == 11025 && le32(b, 28) == 11025 && le16(b, 32) == 1 && le16(b, 34) == 8 &&
              std::memcmp(&b[36], "data", 4) == 0 && le32(b, 40) == data;
    if (!ok) return ::testing::AssertionFailure() << name << ".wav has not the canonical 11025 Hz 8-bit mono header";
    samples.assign(b.begin() + 44, b.end());
    return ::testing::AssertionSuccess();
}

// RMS of the loudest 10 ms, in 8-bit steps: what the ear takes for the loudness
// of a short word far better than its peak.
double loudness(const std::vector<std::uint8_t>& s) {
    double loudest = 0;
    for (std::size_t at = 0; at + 110 <= s.size(); at += 55) {
        double energy = 0;
        for (std::size_t i = at; i < at + 110; ++i) energy += (s[i] - 128.0) * (s[i] - 128.0);
        loudest = std::max(loudest, std::sqrt(energy / 110));
    }
    return loudest;
}

int peakLevel(const std::vector<std::uint8_t>& s) {
    int peak = 0;
    for (std::uint8_t v : s) peak = std::max(peak, std::abs(v - 128));
    return peak;
}

bool endsOnSilence(const std::vector<std::uint8_t>& s) {
    const std::size_t edge = 3;
    if (s.size() < 2 * edge) return false;
    for (std::size_t i = 0; i < edge; ++i)
        if (s[i] != 128 || s[s.size() - 1 - i] != 128) return false;
    return true;
}

double goertzelPower(const std::vector<std::uint8_t>& s, double hz) {
    const double w = 2.0 * M_PI * hz / 11025.0, coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::uint8_t v : s) {
        double s0 = (v - 128.0) + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

#define SKIP_WITHOUT_VOICE_DATA()                                                                \
    do {                                                                                         \
        if (!fs::is_directory(kLetters)) KALIMO_SKIP_OR_FAIL_ON_CI("voice data not built (KALIMO_VOICES)"); \
    } while (0)

TEST(Recordings, EverySpokenSoundIsThereInThePlayersFormat) {
    SKIP_WITHOUT_VOICE_DATA();
    for (const std::string& name : spokenNames()) {
        std::vector<std::uint8_t> s;
        ASSERT_TRUE(canonicalWav(name, s));
        // Long enough to hold a word; short enough for the word joiner's image.
        EXPECT_GE(s.size(), 1000u) << name;
        EXPECT_LE(s.size(), 30000u) << name;
        // All about equally loud (within 3 dB), none near clipping.
        EXPECT_GE(loudness(s), 27.0) << name << " is quiet";
        EXPECT_LE(loudness(s), 39.0) << name << " is loud";
        EXPECT_LE(peakLevel(s), 120) << name;
        EXPECT_TRUE(endsOnSilence(s)) << name << " does not start and end on exact silence";
    }
}

TEST(Recordings, DistinctWordsHaveDistinctRecordings) {
    SKIP_WITHOUT_VOICE_DATA();
    // Sixteen and seventeen share their first eight letters; feminine forms of one
    // and two are separate words; a mix-up in the list would make them equal.
    for (auto [a, b] : {std::pair{"_dezesse", "_dezeset"}, {"_um", "_uma"}, {"_dois", "_duas"}, {"_hora", "_horas"},
                        {"_milhao", "_milhoes"}, {"_66", "_68"}}) {
        std::vector<std::uint8_t> x, y;
        ASSERT_TRUE(canonicalWav(a, x));
        ASSERT_TRUE(canonicalWav(b, y));
        EXPECT_NE(x, y) << a << " and " << b;
    }
}

TEST(Recordings, UnnamedCharactersTickSoftly) {
    SKIP_WITHOUT_VOICE_DATA();
    for (int code : {1, 129, 141, 143, 144, 157}) {
        std::string name = "_" + std::to_string(code);
        std::vector<std::uint8_t> s;
        ASSERT_TRUE(canonicalWav(name, s));
        EXPECT_GE(s.size(), 50u) << name;
        EXPECT_LE(s.size(), 1100u) << name << " is longer than a tick";
        int peak = peakLevel(s);
        EXPECT_GT(peak, 5) << name;
        EXPECT_LT(peak, 60) << name << " is not soft";
        EXPECT_TRUE(endsOnSilence(s)) << name;
    }
}

TEST(Recordings, TelephoneTonesSoundTheirTwoFrequencies) {
    SKIP_WITHOUT_VOICE_DATA();
    const double all[] = {697, 770, 852, 941, 1209, 1336, 1477};
    for (const Tone& t : kTones) {
        std::string name = "dtmf_" + t.key;
        std::vector<std::uint8_t> s;
        ASSERT_TRUE(canonicalWav(name, s));
        EXPECT_NEAR(s.size(), 1654.0, 12.0) << name << " should last 150 ms";
        EXPECT_TRUE(endsOnSilence(s)) << name;
        EXPECT_NEAR(loudness(s), 38.0, 8.0) << name << " should be as loud as the speech";
        double low = goertzelPower(s, t.low), high = goertzelPower(s, t.high);
        EXPECT_LT(low / high, 2.0) << name << ": the two tones should be about equally strong";
        EXPECT_LT(high / low, 2.0) << name;
        for (double f : all) {
            if (f == t.low || f == t.high) continue;
            EXPECT_GT(std::min(low, high), 20.0 * goertzelPower(s, f)) << name << " sounds " << f << " Hz";
        }
    }
}

// The lag (in samples) of the strongest repetition in the loudest 50 ms: the pitch
// period of a voiced recording.
long pitchPeriod(const std::vector<std::uint8_t>& s) {
    const std::size_t span = 550;
    std::size_t loudest = 0;
    double best = -1;
    for (std::size_t at = 0; at + span + 250 <= s.size(); at += 55) {
        double e = 0;
        for (std::size_t i = at; i < at + span; ++i) e += (s[i] - 128.0) * (s[i] - 128.0);
        if (e > best) best = e, loudest = at;
    }
    long lag = 0;
    best = -1e300;
    for (long l = 60; l <= 250; ++l) {
        double c = 0;
        for (std::size_t i = loudest; i < loudest + span; ++i) c += (s[i] - 128.0) * (s[i + l] - 128.0);
        if (c > best) best = c, lag = l;
    }
    return lag;
}

// Numbers and letters sound like the synthesized words around them: said at the
// units' flat pitch (about 100 Hz, 110 samples), and each speed's own set at its
// pace, so that a sentence of numbers speeds up with the setting as words do.
TEST(Recordings, EachSpeedHasItsSetAtTheUnitsPitch) {
    SKIP_WITHOUT_VOICE_DATA();
    std::size_t slower = SIZE_MAX;
    for (int n = 1; n <= 5; ++n) {
        std::string dir = stagedFolder(platform::getProfileString("SINTETIZADOR", "LETRAS" + std::to_string(n), "", 255,
                                                                  platform::corePath(kConfig)));
        ASSERT_TRUE(fs::is_directory(dir)) << "LETRAS" << n << "=" << dir;
        std::vector<std::uint8_t> b = readAll(dir + "/_sete.wav");
        ASSERT_GT(b.size(), 44u) << dir;
        std::vector<std::uint8_t> s(b.begin() + 44, b.end());
        EXPECT_LT(s.size(), slower) << "speed " << n << " is not quicker than the one before";
        slower = s.size();
        EXPECT_NEAR(pitchPeriod(s), 110, 12) << "speed " << n;
    }
    std::vector<std::uint8_t> common;
    ASSERT_TRUE(canonicalWav("_sete", common));
    EXPECT_NEAR(pitchPeriod(common), 110, 12);
}

TEST(Recordings, StagedConfigurationLeadsToTheData) {
    ASSERT_TRUE(fs::exists(kConfig)) << kConfig;
    auto value = [](const std::string& section, const std::string& key) {
        return platform::getProfileString(section, key, "", 255, platform::corePath(kConfig));
    };
    int speed = std::atoi(value("TRADUTOR", "VELOCIDADE").c_str());
    EXPECT_GE(speed, 1);
    EXPECT_LE(speed, 5);
    std::string sapi = value("TRADUTOR", "SAPI");
    EXPECT_TRUE(!sapi.empty() && (sapi[0] == 'N' || sapi[0] == 'n')) << "a fresh install speaks with its own data";

    // No folder is named outright, so a moved installation still finds its data: the
    // letters and diphone folders are left to their defaults (the data beside the
    // programs), and the program directory is relative to the programs.
    EXPECT_EQ(value("TRADUTOR", "DIRLETRAS"), "");
    EXPECT_EQ(value("TRADUTOR", "DIRDIFONES"), "");
    std::string program = value("KALIMO", "PGMKALIMO");
#ifndef _WIN32
    ASSERT_FALSE(program.empty());   // on Windows empty: the programs' own folder, where the data lies
#endif
    EXPECT_NE(program[0], '/');
    EXPECT_EQ(fs::weakly_canonical(kPrograms + "/" + program), fs::weakly_canonical(kData));

    for (int n = 1; n <= 5; ++n) {
        std::string s = std::to_string(n);
        std::string database = value("SINTETIZADOR", "DIFONES" + s);
        EXPECT_FALSE(database.empty()) << n;
        EXPECT_LE(database.size(), 8u) << n;
        // The speed's own recordings, wherever the data lies.
        EXPECT_EQ(fs::weakly_canonical(stagedFolder(value("SINTETIZADOR", "LETRAS" + s))),
                  fs::weakly_canonical(kData + "/letras" + s + "/")) << n;
        for (const char* key : {"CORTEFON", "SOBRAFON", "INTERPAL", "PAUSAPONTO", "PAUSAVIRG", "PAUSADOISPONTOS"}) {
            std::string v = value("SINTETIZADOR", key + s);
            EXPECT_TRUE(!v.empty() && std::all_of(v.begin(), v.end(), ::isdigit)) << key << n << "=" << v;
        }
        for (const char* key : {"CORTAFALA", "RAPIDINHO"}) EXPECT_FALSE(value("SINTETIZADOR", key + s).empty()) << key << n;
    }
}

}  // namespace
