// What speaking a text sounds like: the recordings played, in order, with their times.
#include <filesystem>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "platform/directory.h"
#include "platform/headless/capture.h"
#include "speech/control.h"
#include "sound/sound.h"
#include "speech/speaking.h"
#include "sound/state.h"
#include "support/voice_fixture.h"
#include "vocabulary/numbers.h"
#include "vocabulary/time_date.h"

using namespace kalimo::testing;
namespace hl = platform::headless;
using Names = std::vector<std::string>;

class Speaking : public VoiceTest {};

TEST_F(Speaking, NumbersZerosAndDashes) {
    struct Case {
        const char* text;
        Names heard;
    } cases[] = {
        {"007", {"_zero", "_zero", "_sete"}},
        {"123456", {"_cento", "_e", "_vinte", "_e", "_tres", "_mil", "_e", "_quatroc", "_e", "_cinquen", "_e", "_seis"}},
        {"1234567", {"_49", "_50", "_51", "_52", "_53", "_54", "_55"}},
        {"12-34", {"_49", "_50", "_45", "_51", "_52"}},
        {"-5", {"_MENOS", "_cinco"}},
        {"17", {"_dezeset"}},
        {"2147483647", {"_50", "_49", "_52", "_55", "_52", "_56", "_51", "_54", "_52", "_55"}},
    };
    for (const Case& c : cases) {
        platform::audio::clearCapture();
        speech::speakText(c.text);
        EXPECT_EQ(names(), c.heard) << c.text;
    }
}

TEST_F(Speaking, SymbolsAndTheirPauses) {
    speech::speakText("1, b.");   // a word of consonants only is spelled
    auto h = heard();
    ASSERT_EQ(names(), (Names{"_um", "_44", "_98", "_46"}));
    EXPECT_EQ(h[2].startMs - h[1].startMs, 200u + 150u);   // the comma's sound, then its pause
    EXPECT_EQ(hl::now() - h[3].startMs, 200u + 250u);      // the final full stop's pause

    platform::audio::clearCapture();
    std::uint64_t t = hl::now();
    speech::speakText("3.5");   // between digits the full stop has no pause
    h = heard();
    ASSERT_EQ(names(), (Names{"_tres", "_46", "_cinco"}));
    EXPECT_EQ(h[2].startMs - h[1].startMs, 200u);
    EXPECT_EQ(h[0].startMs, t);

    platform::audio::clearCapture();
    speech::speakText("(7)");
    h = heard();
    ASSERT_EQ(names(), (Names{"_40", "_sete", "_41"}));
    EXPECT_EQ(h[1].startMs - h[0].startMs, 200u + 200u);   // the colon pause after a bracket

    platform::audio::clearCapture();
    speech::speakText("a - b");
    EXPECT_EQ(names(), (Names{"_45", "_98"}));   // a dash before a blank: announced, then the comma pause
}

// A recording gone while the program runs (a letter, a number word) is the error
// beep in its place and one line on standard error, not silence.
TEST_F(Speaking, AMissingRecordingIsABeepAndALine) {
    std::filesystem::remove(letters + "/_98.wav");
    std::filesystem::remove(letters + "/_um.wav");
    ::testing::internal::CaptureStderr();
    speech::speakText("1, b.");
    speech::speakText("b");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(), (Names{"beep", "_44", "beep", "_46", "beep"}));
    for (const char* file : {"_98.wav is missing", "_um.wav is missing"}) {
        const std::size_t at = errors.find(file);
        EXPECT_NE(at, std::string::npos) << errors;
        EXPECT_EQ(errors.find(file, at + 1), std::string::npos) << "said once: " << errors;
    }
}

TEST_F(Speaking, AddressesCompoundsAndRepeats) {
    speech::speakText("http://www.x");
    auto h = heard();
    ASSERT_EQ(names(), (Names{"_104", "_116", "_116", "_112", "_58", "_47", "_47", "_119", "_119", "_119", "_46", "_120"}));
    EXPECT_EQ(h[5].startMs - h[4].startMs, 200u);   // the colon goes on without a pause

    platform::audio::clearCapture();
    speech::speakText("guarda-chuva www");   // a hyphenated compound, and www before a blank: words
    EXPECT_TRUE(names().empty());

    platform::audio::clearCapture();
    speech::speakText("!!!!!!");
    EXPECT_EQ(names(), (Names{"_33", "_33", "_33", "_33", "click", "click"}));

    platform::audio::clearCapture();
    speech::speakText("      ");
    EXPECT_TRUE(names().empty());
}

TEST_F(Speaking, AKeyStopsAtOnceAndStaysQueued) {
    std::uint64_t t = hl::now();
    hl::scheduleAt(t + 250, [] { hl::pressCombo("x"); });
    speech::speakText("!@#$%");
    EXPECT_EQ(names(), (Names{"_33", "_64"}));
    const auto& blocks = platform::audio::capturedBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].stoppedAt, static_cast<std::int64_t>(t + 250));   // cut the moment the key came
    EXPECT_EQ(hl::now(), t + 250);
    EXPECT_EQ(console::getKey(), 'x');

    platform::audio::clearCapture();
    hl::pressCombo("y");   // a key already waiting: nothing at all
    speech::speakText("123 abc!");
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(console::getKey(), 'y');
}

TEST_F(Speaking, SignalsAndWaits) {
    hl::pressCombo("a");
    sound::speakBeep();   // keys typed ahead are discarded, then the beep
    EXPECT_EQ(names(), (Names{"beep"}));
    EXPECT_EQ(console::keyQueue.count, 0);

    platform::audio::clearCapture();
    sound::speakClick();
    EXPECT_EQ(names(), (Names{"click"}));
    EXPECT_FALSE(sound::isSpeaking());

    platform::audio::clearCapture();
    speech::spellText("ab");
    EXPECT_EQ(names(), (Names{"_97", "_98"}));
    speech::playDialTones("1*#,5x");
    EXPECT_EQ(names(), (Names{"_97", "_98", "dtmf_1", "dtmf_X", "dtmf_#", "dtmf_5"}));
    EXPECT_EQ(speech::upperText("a\xE7\xE3o-z\xF7"), "A\xC7\xC3O-Z\xD7");
}

TEST_F(Speaking, NumberWordsOverOneImageArePlayedInOrder) {
    // 30000 samples hold 13 words of the fixture: 14 words take two images.
    std::string many;
    for (int i = 0; i < 14; ++i) many += "um ";
    vocabulary::speakWords(many, false);
    const auto& blocks = platform::audio::capturedBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(names().size(), 14u);
    EXPECT_GE(blocks[1].start(), blocks[0].start() + 13 * 200);

    platform::audio::clearCapture();
    vocabulary::speakWords("duzentos e dois", true);
    EXPECT_EQ(names(), (Names{"_duzento", "_e", "_duas"}));
    platform::audio::clearCapture();
    vocabulary::speakWords("nenhuma palavra um", false);   // a word without its recording is the beep
    EXPECT_EQ(names(), (Names{"beep", "beep", "_um"}));
}

TEST_F(Speaking, TimeAndDate) {
    struct Time {
        int h, m;
        Names heard;
    } times[] = {
        {13, 0, {"_treze", "_horas"}},
        {1, 1, {"_uma", "_hora", "_um", "_minuto"}},
        {0, 30, {"_zero", "_hora", "_trinta", "_minutos"}},
        {22, 2, {"_vinte", "_e", "_duas", "_horas", "_dois", "_minutos"}},
    };
    for (const Time& t : times) {
        platform::audio::clearCapture();
        vocabulary::sayTime(static_cast<std::uint16_t>(t.h), static_cast<std::uint16_t>(t.m));
        EXPECT_EQ(names(), t.heard) << t.h << ":" << t.m;
    }
    struct Date {
        int d, m, y;
        Names heard;
    } dates[] = {
        {2, 1, 2024, {"_Terca", "_dois", "_de", "_Janeiro", "_de", "_dois", "_mil", "_e", "_vinte", "_e", "_quatro"}},
        {1, 9, 2000, {"_Sexta", "_primeir", "_de", "_Setembr", "_de", "_dois", "_mil"}},
        {31, 12, 1999, {"_Sexta", "_trinta", "_e", "_um", "_de", "_Dezembr", "_de", "_noventa", "_e", "_nove"}},
        // From 2100 on the whole year is read, not "dois mil e" plus two digits.
        {1, 3, 2150, {"_Domingo", "_primeir", "_de", "_Marco", "_de", "_dois", "_mil", "_e", "_cento", "_e", "_cinquen"}},
        {5, 2, 2100, {"_Sexta", "_cinco", "_de", "_Feverei", "_de", "_dois", "_mil", "_e", "_cem"}},
    };
    for (const Date& d : dates) {
        platform::audio::clearCapture();
        vocabulary::sayDate(static_cast<std::uint16_t>(d.d), static_cast<std::uint16_t>(d.m), static_cast<std::uint16_t>(d.y));
        EXPECT_EQ(names(), d.heard) << d.d << "/" << d.m << "/" << d.y;
    }
}

#include <filesystem>
#include <fstream>
#include <iostream>

#include "audio/wav_player.h"
#include "diphone/synthesizer.h"
#include "sound/pauses.h"

class SpeechControl : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        for (const char* db : {"DB2", "DB3", "DB4"})
            for (const char* ext : {".IND", ".DIF"})
                std::filesystem::copy_file(dir + "/difones/DIFONES" + ext, dir + "/difones/" + db + ext);
    }
    void settings(const std::string& extra) {
        std::ofstream(dir + "/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=" << platform::corePath(letters) << "\nDIRDIFONES=" << platform::corePath(dir)
                                           << "/difones/\n" << extra
                                           << "\n[SINTETIZADOR]\nDIFONES2=DB2\nDIFONES3=DB3\nDIFONES4=DB4\n"
                                              "PAUSAVIRG2=500\nRAPIDINHO4=sim\n";
    }
};

TEST_F(SpeechControl, SpeedFromTheCallOrTheSettings) {
    struct Case {
        int speed;
        const char* configured;
        const char* database;
    } cases[] = {{0, "VELOCIDADE=7", "DB3"}, {0, "VELOCIDADE=2", "DB2"}, {4, "VELOCIDADE=2", "DB4"},
                 {9, "VELOCIDADE=2", "DB3"}, {0, "VELOCIDADE= x", "DB3"}, {0, "", "DB3"}};
    for (const Case& c : cases) {
        settings(c.configured);
        speech::speechInit(c.speed, "");
        EXPECT_EQ(diphone::databaseName(), c.database) << c.speed << " " << c.configured;
    }
    settings("VELOCIDADE=2");
    speech::speechInit(0, "");
    EXPECT_EQ(sound::state().punctuationPauses.comma, 500);
    EXPECT_EQ(sound::state().punctuationPauses.fullStop, 250);   // not configured: the built-in pause
    EXPECT_FALSE(audio::wavSwitches().wavRapid);
    speech::speechInit(4, "sons");
    EXPECT_TRUE(audio::wavSwitches().wavRapid);
    EXPECT_EQ(sound::state().soundDir, "sons/");
    EXPECT_EQ(sound::state().lettersDir, platform::corePath(letters));
    speech::speechInit(4, "");
    EXPECT_EQ(sound::state().soundDir, "");
}

// Start-up is a new world: every switch and flag at its start value, the review's
// search forgotten, and the same click as before, since its noise has a fixed seed.
TEST_F(SpeechControl, StartUpBeginsAgainFromTheStartValues) {
    settings("");
    speech::speechInit(4, "sons");
    audio::wavSwitches().wavStopOnKey = false;
    audio::wavSwitches().wavCutSpeech = true;
    sound::state().echoTyped = false;
    sound::state().searchText = "casa";
    auto click = [] {
        platform::audio::clearCapture();
        sound::speakClick();
        const auto& blocks = platform::audio::capturedBlocks();
        return blocks.size() == 1 ? blocks[0].bytes : std::vector<std::uint8_t>{};
    };
    std::vector<std::uint8_t> before = click();
    ASSERT_EQ(before.size(), 256u);
    EXPECT_NE(before[0], 128);   // noise, not silence
    speech::startUp();
    const audio::WavSwitches& switches = audio::wavSwitches();
    EXPECT_TRUE(switches.wavStopOnKey);
    EXPECT_FALSE(switches.wavRapid);
    EXPECT_FALSE(switches.wavCutSpeech);
    EXPECT_FALSE(audio::wavDeviceOpen());
    EXPECT_EQ(audio::wavQueuedBlocks(), 0);
    const sound::SpeechState& state = sound::state();
    EXPECT_EQ(state.soundDir, "");
    EXPECT_EQ(state.lettersDir, "");
    EXPECT_TRUE(state.echoTyped);
    EXPECT_TRUE(state.waitPending);
    EXPECT_EQ(state.searchText, "");
    EXPECT_EQ(click(), before);
}

TEST_F(SpeechControl, EmptyLettersDirectoryStaysEmpty) {
    std::ofstream(dir + "/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=\nDIRDIFONES=" << platform::corePath(dir)
                                       << "/difones/\n[SINTETIZADOR]\nDIFONES3=DIFONES\n";
    speech::speechInit(3, "");
    EXPECT_EQ(sound::state().lettersDir, "");   // named sounds are then looked up from the current directory
}

TEST_F(SpeechControl, AVoiceThatCannotBeOpenedIsReportedAndEndsTheProgram) {
    std::ofstream(dir + "/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=" << platform::corePath(dir) << "/nowhere/\n[SINTETIZADOR]\nDIFONES3=DB3\n";
    hl::scheduleAt(hl::now() + 5000, [] { hl::pressCombo("Enter"); });
    EXPECT_EQ(exitCodeOf([] { speech::speechInit(3, ""); }), 1);
    EXPECT_EQ(shownRow(1), "Erro de inicialização: 1");
    EXPECT_EQ(shownRow(2), "Banco de dados de voz: DB3");
    EXPECT_EQ(hl::beeps(), std::vector<std::uint64_t>{0});   // heard at once, before the wait
    EXPECT_GE(hl::now(), 5000u);   // it waited for Enter
}
