// The synthesizer as the TTS engine drives it: phoneme lines in, 16 kHz samples out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../../bench/mbrola/measure.h"
#include "mbrola/mbrola_fixture.h"

using namespace mbrolatest;

namespace {
constexpr int kRate = 16000;

std::size_t samplesOf(double ms) { return static_cast<std::size_t>(std::lround(ms * kRate / 1000)); }
}  // namespace

TEST_F(Synth, UtteranceLastsTheSumOfItsDurations) {
    auto s = speak("_ 100\nb 60 50 120\no@ 150 80 140\ndj 70\ni 120\na 180 50 130\n_ 200\n");
    EXPECT_EQ(s.size(), samplesOf(880));
    EXPECT_GT(measure::rms(s, samplesOf(200), samplesOf(600)), 500) << "speech in the middle";
    EXPECT_LT(measure::rms(s, samplesOf(800), samplesOf(880)), 50) << "silence at the end";
}

TEST_F(Synth, PausesStaySilentAndAVowelSoundsForItsLine) {
    // Long pauses stretch the silent halves of the diphones beside them: the onset and
    // the decay of the vowel must be heard once, where they belong, not repeated into
    // the pause as a buzz; and the vowel sounds for its own duration, short or long.
    for (double ms : {50.0, 400.0}) {
        auto s = speak("_ 200\na " + std::to_string(ms) + " 50 100\n_ 200\n");
        ASSERT_EQ(s.size(), samplesOf(400 + ms));
        EXPECT_EQ(measure::rms(s, 0, samplesOf(190)), 0) << ms << " ms: the pause before";
        EXPECT_EQ(measure::rms(s, samplesOf(210 + ms), s.size()), 0) << ms << " ms: the pause after";
        std::size_t first = 0, last = s.size() - 1;
        while (first < last && std::abs(s[first]) < 300) ++first;
        while (last > first && std::abs(s[last]) < 300) --last;
        EXPECT_NEAR((last - first) * 1000.0 / kRate, ms, 10) << "heard for the line's duration, within a period";
    }
}

TEST_F(Synth, PitchFollowsTargetsAndIsHeldWithoutThem) {
    // One long vowel gliding 100 -> 200 Hz, then a vowel with no target (held at 200).
    auto s = speak("_ 50\na 600 0 100 100 200\ne 300\n_ 50\n");
    ASSERT_EQ(s.size(), samplesOf(1000));
    for (double at : {0.2, 0.4, 0.6, 0.8}) {
        double want = 100 + 100 * at;
        double got = measure::pitchAt(s, samplesOf(50 + 600 * at), kRate);
        EXPECT_NEAR(got, want, want * 0.03) << "at " << at * 100 << "% of the glide";
    }
    EXPECT_NEAR(measure::pitchAt(s, samplesOf(800), kRate), 200, 6);
}

TEST_F(Synth, PitchIsInterpolatedAcrossPhonemesWithoutTargets) {
    // Targets on the first and last vowel only: the middle one lies on the line between.
    auto s = speak("_ 50\na 200 50 100\ne 200\no 200 50 180\n_ 50\n");
    double mid = measure::pitchAt(s, samplesOf(350), kRate);  // halfway between the targets
    EXPECT_NEAR(mid, 140, 140 * 0.03);
}

TEST_F(Synth, SamplesComeWhileLinesAreStillWritten) {
    const char* lines[] = {"_ 100\n", "m 80 50 110\n", "a 200 50 120\n", "s 100\n", "a 200 50 100\n", "_ 100\n"};
    std::vector<std::int16_t> streamed;
    std::size_t beforeFlush = 0;
    for (const char* line : lines) {
        ASSERT_EQ(write_MBR(line), 0) << errorText();
        auto got = readAll();
        streamed.insert(streamed.end(), got.begin(), got.end());
    }
    beforeFlush = streamed.size();
    flush_MBR();
    auto rest = readAll();
    streamed.insert(streamed.end(), rest.begin(), rest.end());
    EXPECT_GT(beforeFlush, samplesOf(300)) << "the first phonemes are readable before the end";

    std::string whole;
    for (const char* line : lines) whole += line;
    reset_MBR();
    EXPECT_EQ(speak(whole), streamed) << "the samples do not depend on how the lines were split";
}

TEST_F(Synth, LongUtterancesStreamTheSameAndKeepTheirLength) {
    // Thousands of phonemes without an end: what is spoken is let go of on the way.
    std::string whole;
    double total = 0;
    for (int i = 0; i < 1500; ++i) {
        const char* line = i % 3 == 0 ? "m 60\n" : i % 3 == 1 ? "a 90 50 110\n" : "s 70\n";
        whole += line;
        total += i % 3 == 0 ? 60 : i % 3 == 1 ? 90 : 70;
    }
    std::vector<std::int16_t> streamed;
    for (std::size_t at = 0; at < whole.size();) {
        std::size_t end = whole.find('\n', at) + 1;
        ASSERT_EQ(write_MBR(whole.substr(at, end - at).c_str()), 0);
        auto got = readAll();
        streamed.insert(streamed.end(), got.begin(), got.end());
        at = end;
    }
    flush_MBR();
    auto rest = readAll();
    streamed.insert(streamed.end(), rest.begin(), rest.end());
    EXPECT_EQ(streamed.size(), samplesOf(total));
    reset_MBR();
    EXPECT_TRUE(speak(whole) == streamed);
}

TEST_F(Synth, JoinsMakeNoClick) {
    auto s = speak("_ 50\na 150 50 110\nl 80\ni 150 50 130\nz 100\nu 150 50 100\n_ 50\n");
    // The joins lie inside phonemes; no step anywhere may stand out from the speech around it.
    int overall = measure::largestStep(s, 0, s.size());
    std::vector<int> steps;
    for (std::size_t at = 0; at + 160 <= s.size(); at += 160) steps.push_back(measure::largestStep(s, at, at + 160));
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(overall, steps[steps.size() * 9 / 10] * 2) << "a step twice the size of the 90th percentile";
}

TEST_F(Synth, WrongInputIsReportedAndTheRestStillSpoken) {
    struct Case {
        const char* line;
        int error;
    } cases[] = {
        {"a\n", MBR_ERROR_SYNTAX},             {"a x\n", MBR_ERROR_SYNTAX},
        {"a 100 50\n", MBR_ERROR_SYNTAX},      {"a 100 50 1e\n", MBR_ERROR_SYNTAX},
        {"a nan\n", MBR_ERROR_SYNTAX},         {"abcdefghijk 100\n", MBR_ERROR_SYNTAX},
        {"qq 100\n", MBR_ERROR_UNKNOWN_PHONEME},
    };
    for (const Case& c : cases) {
        reset_MBR();
        EXPECT_EQ(write_MBR(c.line), c.error) << c.line;
        EXPECT_EQ(lastError_MBR(), c.error) << c.line;
        EXPECT_FALSE(errorText().empty()) << c.line;
        // A good line after it is accepted and clears the error.
        EXPECT_EQ(write_MBR("a 100\n"), 0);
        EXPECT_EQ(lastError_MBR(), 0);
    }
    reset_MBR();
    // Several lines in one call: the bad one is skipped, the others are spoken.
    EXPECT_EQ(write_MBR("_ 50\nqq 100\na 100\n_ 50\n"), MBR_ERROR_UNKNOWN_PHONEME);
    flush_MBR();
    EXPECT_EQ(readAll().size(), samplesOf(200));
}

TEST_F(Synth, NoErrorSpeaksUnknownPhonemesAsSilence) {
    setNoError_MBR(1);
    EXPECT_EQ(getNoError_MBR(), 1);
    auto s = speak("_ 50\nqq 200\n_ 50\n");
    EXPECT_EQ(lastError_MBR(), 0);
    ASSERT_EQ(s.size(), samplesOf(300));
    EXPECT_EQ(measure::rms(s, 0, s.size()), 0);
}

TEST_F(Synth, HugeValuesAreBroughtIntoRange) {
    auto s = speak("a 99999999999 0 1e9\n");
    EXPECT_EQ(lastError_MBR(), 0);
    EXPECT_EQ(s.size(), samplesOf(10000)) << "a phoneme lasts at most ten seconds";
    s = speak("_ 20\na 300 0 99999 100 -5\n_ 20\n");
    EXPECT_EQ(s.size(), samplesOf(340));
}

TEST_F(Synth, CommentsBlankLinesAndHashFlush) {
    ASSERT_EQ(write_MBR("; a comment\n\n_ 50 ; silence\r\na 100\n#\n"), 0);
    EXPECT_EQ(readAll().size(), samplesOf(150)) << "# ends the utterance like flush_MBR";
    // A line without its end waits for the rest.
    ASSERT_EQ(write_MBR("a 1"), 0);
    ASSERT_EQ(write_MBR("00\n"), 0);
    flush_MBR();
    EXPECT_EQ(readAll().size(), samplesOf(100));
}

TEST_F(Synth, ResetDropsEverythingPending) {
    write_MBR("_ 50\na 300 50 100\ne 300\n");
    reset_MBR();
    EXPECT_EQ(readAll().size(), 0u);
    EXPECT_EQ(speak("a 100\n").size(), samplesOf(100));
}

TEST_F(Synth, SettingsChangeRateAndLoudness) {
    auto normal = speak("_ 20\na 200 50 120\n_ 20\n");
    setVolumeRatio_MBR(0.5f);
    auto half = speak("_ 20\na 200 50 120\n_ 20\n");
    ASSERT_EQ(half.size(), normal.size());
    EXPECT_NEAR(measure::rms(half, 0, half.size()), measure::rms(normal, 0, normal.size()) / 2, 2);
    setVolumeRatio_MBR(1);

    setFreq_MBR(22050);
    EXPECT_EQ(getFreq_MBR(), 22050);
    auto fast = speak("_ 20\na 200 50 120\n_ 20\n");
    EXPECT_EQ(fast.size(), 5292u) << "240 ms at 22050 Hz";
    EXPECT_NEAR(measure::pitchAt(fast, 2646, 22050, 880), 120, 4) << "the pitch stays";
}

TEST_F(Synth, OtherSampleTypes) {
    write_MBR("_ 10\n");
    flush_MBR();
    unsigned char bytes[160];
    EXPECT_EQ(readtype_MBR(bytes, 160, MBR_LIN8), 160);
    EXPECT_TRUE(std::all_of(bytes, bytes + 160, [](unsigned char b) { return b == 128; }));
    write_MBR("_ 10\n");
    flush_MBR();
    EXPECT_EQ(readtype_MBR(bytes, 160, MBR_ULAW), 160);
    EXPECT_EQ(bytes[0], 0xFF) << "mu-law silence";
    write_MBR("_ 10\n");
    flush_MBR();
    EXPECT_EQ(readtype_MBR(bytes, 160, MBR_ALAW), 160);
    EXPECT_EQ(bytes[0], 0xD5) << "A-law silence";
    EXPECT_LT(readtype_MBR(bytes, 160, 9), 0);
    EXPECT_LT(read_MBR(nullptr, 10), 0);
}

TEST_F(Synth, InformationTexts) {
    char text[512];
    EXPECT_GT(getVersion_MBR(text, sizeof text), 0);
    EXPECT_GT(getDatabaseInfo_MBR(text, sizeof text, 0), 0);
    EXPECT_NE(std::strstr(text, "br4"), nullptr);
    ASSERT_GT(getDatabaseInfo_MBR(text, sizeof text, 1), 0);
    std::istringstream names(text);
    std::string name;
    int count = 0;
    while (names >> name) ++count;
    EXPECT_GT(count, 30);
    EXPECT_LT(getDatabaseInfo_MBR(text, sizeof text, 7), 0);
    char small[4];
    int full = getVersion_MBR(small, sizeof small);
    EXPECT_GT(full, 3);
    EXPECT_EQ(std::strlen(small), 3u) << "cut to the buffer, zero-terminated";
}

TEST_F(Synth, RenamedAndClonedPhonemes) {
    ASSERT_EQ(init_rename_MBR(voicePath().c_str(), "a A", "e E2"), 0) << errorText();
    EXPECT_EQ(write_MBR("a 100\n"), MBR_ERROR_UNKNOWN_PHONEME) << "renamed away";
    reset_MBR();
    EXPECT_EQ(write_MBR("A 100\nE2 100\ne 100\n"), 0) << errorText();
}

namespace {
// A parser of a caller's own: "NAME/DURATION".
int slashParser(void*, const char* line, MBR_Phone* phone) {
    const char* slash = std::strchr(line, '/');
    if (!*line) return 0;
    if (!slash) return -1;
    std::string name(line, slash);
    reset_Phone(phone, name.c_str(), static_cast<float>(std::atof(slash + 1)));
    appendf0_Phone(phone, 50, 120);
    return 1;
}
}  // namespace

TEST_F(Synth, ParserOfTheCaller) {
    setParser_MBR(slashParser, nullptr);
    auto s = speak("_/50\na/200\n_/50\n");
    EXPECT_EQ(s.size(), samplesOf(300));
    EXPECT_NEAR(measure::pitchAt(s, samplesOf(150), kRate), 120, 4);
    EXPECT_EQ(write_MBR("garbage\n"), MBR_ERROR_SYNTAX);

    MBR_Phone* phone = init_Phone("a", 100);
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(appendf0_Phone(phone, 50, 100), 0);
    EXPECT_LT(appendf0_Phone(nullptr, 50, 100), 0);
    close_Phone(phone);
}

TEST(SynthWithoutVoice, BadDatabasesAreRefusedAndNothingStaysLoaded) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("mbrola-db-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ifstream in(voicePath(), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 1000u);
    auto damaged = [&](std::size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x5A);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 40)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"magic", damaged(0)},
        {"sampling rate", damaged(13)},
        {"a phoneme name", damaged(60 + 200)},  // lands in the names or diphone table
        {"a diphone record", damaged(40 + 4096 % 512 + 5 * 24)},
        {"text", "REGEDIT4\r\n"},
    };
    for (const Case& c : cases) {
        fs::path file = dir / "br4";
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(init_MBR(file.c_str()), MBR_ERROR_BAD_DATABASE) << c.name;
        EXPECT_NE(lastError_MBR(), 0) << c.name;
        EXPECT_LT(write_MBR("a 100\n"), 0) << c.name << ": nothing may stay loaded";
    }
    EXPECT_EQ(init_MBR((dir / "missing").c_str()), MBR_ERROR_NO_DATABASE);
    EXPECT_EQ(init_MBR(dir.c_str()), MBR_ERROR_NO_DATABASE) << "a directory";
    EXPECT_EQ(init_MBR(nullptr), MBR_ERROR_NO_DATABASE);
    EXPECT_EQ(read_MBR(reinterpret_cast<short*>(&good[0]), 1), 0);
    fs::remove_all(dir);
}
