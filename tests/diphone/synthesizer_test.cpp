// The diphone synthesizer on a small database of marked units: which units a phonetic
// string plays, how long each is, and the pauses between them.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "audio/wav_player.h"
#include "console/pumps.h"
#include "diphone/synthesizer.h"
#include "platform/directory.h"
#include "platform/headless/capture.h"
#include "sound/state.h"
#include "speech/control.h"
#include "support/voice_fixture.h"

using namespace kalimo::testing;

namespace {

struct Piece {
    std::string what;   // a unit name, "silence", "noise" or a letter recording's first byte
    std::size_t samples;
};

class Synthesizer : public VoiceTest {
protected:
    void open(const std::vector<std::pair<std::string, std::size_t>>& units, const std::string& settings = "") {
        writeUnits(units);
        std::ofstream(dir + "/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=" << platform::corePath(letters) << "\nDIRDIFONES=" << platform::corePath(dir)
                                           << "/difones/\n[SINTETIZADOR]\nDIFONES3=DIFONES\n" << settings;
        speech::speechInit(3, "");
        platform::audio::clearCapture();
    }

    // Everything played, cut into units (by their marks), silence and noise.
    std::vector<Piece> pieces() const {
        std::vector<Piece> out;
        for (const auto& block : platform::audio::capturedBlocks()) {
            const auto& b = block.bytes;
            auto silenceRun = [&](std::size_t at) {
                std::size_t end = at;
                while (end < b.size() && b[end] == 128) ++end;
                return end - at;
            };
            auto isMark = [&](std::size_t at) { return b[at] >= 200 && b[at] - 200u < unitNames.size(); };
            for (std::size_t at = 0; at < b.size();) {
                std::size_t end = at + 1;
                if (isMark(at)) {
                    while (end < b.size() && b[end] == 140) ++end;
                    // The player ends every piece on the silence level: that sample was the unit's.
                    if (end == b.size() - 1 && b[end] == 128) ++end;
                    out.push_back({unitNames[b[at] - 200], end - at});
                } else if (std::size_t run = silenceRun(at); run >= 100) {
                    end = at + run;
                    out.push_back({"silence", run});
                } else {
                    while (end < b.size() && !isMark(end) && silenceRun(end) < 100) ++end;
                    out.push_back({"noise", end - at});
                }
                at = end;
            }
        }
        return out;
    }
    std::vector<std::string> units() const {
        std::vector<std::string> out;
        for (const Piece& p : pieces())
            if (p.what != "silence") out.push_back(p.what);
        return out;
    }
    std::size_t lengthOf(const std::string& unit, int nth = 0) const {
        for (const Piece& p : pieces())
            if (p.what == unit && nth-- == 0) return p.samples;
        return 0;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(Synthesizer, SpeedSettingsComeFromTheirNumberedKeys) {
    std::ofstream(dir + "/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=" << platform::corePath(letters) << "\nDIRDIFONES=" << platform::corePath(dir)
                                       << "/difones/\n[SINTETIZADOR]\nDIFONES2=DIFONES\nCORTEFON2=123x\nSOBRAFON2=45\n"
                                          "INTERPAL2=678\nRAPIDINHO2=nao\nCORTAFALA2=sim\nCORTEFON3=999\n";
    speech::speechInit(2, "");
    EXPECT_EQ(diphone::speedSettings().cut, 123);
    EXPECT_EQ(diphone::speedSettings().keep, 45);
    EXPECT_EQ(diphone::speedSettings().wordPause, 678);
    EXPECT_FALSE(audio::wavSwitches().wavRapid);
    EXPECT_TRUE(audio::wavSwitches().wavCutSpeech);
}

TEST_F(Synthesizer, ASpeedWithItsOwnRecordingsSaysNumbersAndLettersFromThem) {
    const std::string ownHost = dir + "/letras3/";
    const std::string own = platform::corePath(ownHost);   // as the settings and the synthesizer hold it
    std::filesystem::create_directories(ownHost);
    open({{"$A", 500}}, "LETRAS3=" + own + "\n");
    EXPECT_EQ(diphone::lettersDirectory(), own);
    EXPECT_EQ(sound::state().lettersDir, own);   // the named sounds (zero, minus) keep the pace too
    // A set named but missing leaves the common letters directory, for both.
    std::filesystem::remove_all(ownHost);
    open({{"$A", 500}}, "LETRAS3=" + own + "\n");
    EXPECT_EQ(diphone::lettersDirectory(), platform::corePath(letters));
    EXPECT_EQ(sound::state().lettersDir, platform::corePath(letters));
}

TEST_F(Synthesizer, UnstressedUnitsLoseTheirTail) {
    open({{"$KA", 1000}, {"$ZA", 300}}, "CORTEFON3=400\nSOBRAFON3=0\n");
    diphone::speakPhonetic("[kA za]", 0);   // a space ends the segment without a word pause
    EXPECT_EQ(units(), (Names{"$KA"}));      // the cut $ZA leaves nothing: 300 - 400 is below keep 0
    EXPECT_EQ(lengthOf("$KA"), 1000u);       // stressed: whole

    platform::audio::clearCapture();
    diphone::speakPhonetic("[ka]", 0);
    EXPECT_EQ(lengthOf("$KA"), 600u);

    open({{"$KA", 1000}, {"$ZA", 300}}, "CORTEFON3=400\nSOBRAFON3=500\n");
    diphone::speakPhonetic("[ka za]", 0);
    EXPECT_EQ(lengthOf("$KA"), 600u);
    EXPECT_EQ(lengthOf("$ZA"), 300u);   // keep 500, and all of a shorter unit
}

// A voice holds its own database, translator and image: another one opened and closed
// beside it (as the tools open theirs) takes nothing from it, and a closed voice
// neither speaks nor finds a unit.
TEST_F(Synthesizer, EachVoiceHoldsItsOwnDatabase) {
    open({{"$KA", 1000}});
    {
        diphone::DiphoneSynthesizer other;
        other.applySpeedSettings(3);
        ASSERT_EQ(other.openDiphoneDatabase(), 0);
        EXPECT_TRUE(other.unitExists("$KA"));
        EXPECT_EQ(other.translateText("casa"), diphone::translateText("casa"));
        other.closeDiphoneDatabase();
        EXPECT_FALSE(other.unitExists("$KA"));
        other.speakPhonetic("[kA]", 0);
        EXPECT_TRUE(platform::audio::capturedBlocks().empty());
    }
    diphone::speakPhonetic("[kA]", 0);
    EXPECT_EQ(units(), (Names{"$KA"}));
}

TEST_F(Synthesizer, JoinedGroupsAndTheirFallbacks) {
    open({{"$KAZA", 1000}, {"$KAZ", 1000}, {"$A", 500}});
    diphone::speakPhonetic("[kA/za]", 0);
    EXPECT_EQ(units(), (Names{"$KAZA"}));

    open({{"$KAZ", 1000}, {"$A", 500}});
    diphone::speakPhonetic("[kA/za]", 0);
    EXPECT_EQ(units(), (Names{"$KAZ", "$A"}));
    EXPECT_EQ(lengthOf("$KAZ"), 900u);   // the shortened half of a fallback

    open({{"$A", 500}});
    diphone::speakPhonetic("[kA/za]", 0);
    EXPECT_EQ(units(), (Names{"$A"}));   // a missing $KAZ has nothing to fall back to: silent
}

TEST_F(Synthesizer, SegmentsSplitIntoParts) {
    open({{"$KA", 1000}, {"$R", 400}, {"$P", 300}, {"$RA", 800}, {"$MACIRC", 900}, {"$AYTIL", 700}});
    diphone::speakPhonetic("[kar]", 0);
    EXPECT_EQ(units(), (Names{"$KA", "$R"}));
    platform::audio::clearCapture();
    diphone::speakPhonetic("[pra]", 0);
    EXPECT_EQ(units(), (Names{"$P", "$RA"}));
    platform::audio::clearCapture();
    diphone::speakPhonetic("[ma~y]", 0);
    EXPECT_EQ(units(), (Names{"$MACIRC", "$AYTIL"}));
    EXPECT_EQ(lengthOf("$MACIRC"), 540u);   // the diphthong's first part at 0.6
}

TEST_F(Synthesizer, NasalFallbackAndNoise) {
    open({{"$KACIRC", 1000}, {"$NN", 1000}}, "CORTEFON3=400\n");
    diphone::speakPhonetic("[ka~]", 0);
    EXPECT_EQ(units(), (Names{"$KACIRC", "$NN"}));
    EXPECT_EQ(lengthOf("$KACIRC"), 900u);          // uncut, at 0.9
    EXPECT_EQ(lengthOf("$NN"), (1000u - 400) * 9 / 10);   // cut, at 0.9

    open({});
    diphone::speakPhonetic("[b]", 0);   // a missing unit of two characters: a burst of noise
    auto p = pieces();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].what, "noise");
    EXPECT_EQ(p[0].samples, 300u);
}

TEST_F(Synthesizer, PausesAndLetterRecordings) {
    open({{"$A", 500}}, "INTERPAL3=250\n");
    diphone::speakPhonetic("[a]", 0);   // what follows continues an utterance
    platform::audio::clearCapture();
    diphone::speakPhonetic("[ /_,][a]", 0);
    auto p = pieces();
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0].what, "silence");
    EXPECT_EQ(p[0].samples, 4000u + 200u);   // the comma's 4000 samples, then the word pause in blocks of 100
    EXPECT_EQ(p[1].what, "$A");

    platform::audio::clearCapture();
    diphone::speakPhonetic("[ /_C/A]", 0);   // only the recording of the letter is played
    EXPECT_EQ(names(), (Names{"_67"}));
}

// The silence before a phrase's first sound is lag when nothing was heard just before,
// and the gap between words when the phrase follows one at once.
TEST_F(Synthesizer, APhraseAfterQuietStartsWithItsSound) {
    open({{"$A", 500}}, "INTERPAL3=250\n");
    auto leadingSilence = [] {
        const auto& b = platform::audio::capturedBlocks().at(0).bytes;
        return std::find_if(b.begin(), b.end(), [](std::uint8_t v) { return v != 128; }) - b.begin();
    };
    const struct {
        const char* when;
        unsigned quietBefore;   // ms since the last sound ended; 0 is at once
        long lead;              // samples before the first sound
    } cases[] = {
        {"first words", 0, 55},
        {"straight after a word", 0, 4200},
        {"after a pause", 50, 55},
        {"a moment after a word", 20, 4200},
    };
    bool first = true;
    for (const auto& c : cases) {
        if (!first) diphone::speakPhonetic("[a]", 0);
        first = false;
        console::sleepPump(c.quietBefore);
        platform::audio::clearCapture();
        diphone::speakPhonetic("[ /_,][a]", 0);
        EXPECT_EQ(leadingSilence(), c.lead) << c.when;
        EXPECT_EQ(lengthOf("$A"), 500u) << c.when;   // the sound itself whole
    }
}

TEST_F(Synthesizer, LongSpeechIsPlayedInFullImagesInOrder) {
    open({{"$KA", 20000}});
    std::string phonetic;
    for (int i = 0; i < 7; ++i) phonetic += "[kA]";
    diphone::speakPhonetic(phonetic, 0);
    const auto& blocks = platform::audio::capturedBlocks();
    ASSERT_GE(blocks.size(), 3u);
    for (const auto& b : blocks) EXPECT_LT(b.bytes.size(), 64000u);
    EXPECT_EQ(units().size(), 7u);
}

TEST_F(Synthesizer, OpeningFailures) {
    open({{"$A", 500}});
    diphone::closeDiphoneDatabase();   // an open file cannot be removed on every host
    std::filesystem::remove(dir + "/difones/DIFONES.DIF");
    EXPECT_EQ(diphone::openDiphoneDatabase(), 1);   // even though the index was read
    open({{"$A", 500}});
    diphone::closeDiphoneDatabase();
    std::filesystem::remove(dir + "/difones/regras.rgr");
    EXPECT_EQ(diphone::openDiphoneDatabase(), 2);
}

TEST_F(Synthesizer, ADamagedIndexNeverReadsOutsideItsFiles) {
    open({{"$A", 500}, {"$E", 500}});
    // A record pointing past the data file, and a size that is not a multiple of 15.
    std::ofstream index(dir + "/difones/DIFONES.IND", std::ios::binary | std::ios::app);
    const std::uint8_t bad[15] = {2, '$', 'O', 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    index.write(reinterpret_cast<const char*>(bad), 15);
    index.write("xyz", 3);
    index.close();
    speech::speechInit(3, "");
    platform::audio::clearCapture();
    ::testing::internal::CaptureStderr();
    diphone::speakPhonetic("[o][a]", 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The unit the file does not hold is the error beep (512 samples) and a line, not silence.
    EXPECT_EQ(units(), (Names{"noise", "$A"}));
    EXPECT_EQ(lengthOf("noise"), 512u);
    EXPECT_NE(errors.find("DIFONES.DIF is missing or cannot be read"), std::string::npos) << errors;
}
