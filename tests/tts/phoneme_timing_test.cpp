#include "tts/phoneme_timing.h"

#include <gtest/gtest.h>

#include "tts/prosody.h"
#include "tts_fixture.h"

namespace {

using kalimo::testing::cp;
using Lines = std::vector<std::string>;

class PhonemeTiming : public kalimo::testing::WorldTest {
protected:
    tts::Prosody prosody;
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\na=100\n_,=250\n[CHAVES]\n[PROSÓDIA]\n"
                                            "TABHERTZ=0,0,0,0,0,100,120,0,0,0\n")));
        // Every pair of these phonemes but l-t, l-y, r2-t and k-t.
        std::string list;
        for (const char* left : {"a", "x", "l", "t", "r2", "k", "y", "_"})
            for (const char* right : {"a", "x", "l", "t", "r2", "k", "y", "_"}) {
                std::string pair = std::string(left) + "-" + right;
                if (pair != "l-t" && pair != "l-y" && pair != "r2-t" && pair != "k-t") list += left + std::string(" ") + right + "\n";
            }
        prosody.loadDiphoneListText(list);
    }
    Lines time(const Lines& in, double pitch = 1.0, double duration = 1.0) const {
        Lines cpIn;
        for (const std::string& l : in) cpIn.push_back(cp(l));
        return tts::timePhonemes(prosody, cpIn, pitch, duration);
    }
};

TEST_F(PhonemeTiming, GivesDurationsAndPitchTargets) {
    EXPECT_EQ(time({";565|AAA", "a", ">a", "a", "¨a", ""}),
              (Lines{";AAA", "a 100 50 230", "a 145 80 276", "a 145", "a 100 50 230", ""}));
    EXPECT_EQ(time({";565|X", "x", ""}), (Lines{";X", "x 100 50 230", ""}));
    EXPECT_EQ(time({";065|,", "_,", "_ 40", "_", ">_,", ""}), (Lines{";,", "_ 250", "_ 40", "_ 100", "_ 362 80 276", ""}));
    // Long words are shortened before the stress only.
    EXPECT_EQ(time({";555|ABCDEFGHIJKLM", "a", ">a", "¨a", ""}),
              (Lines{";ABCDEFGHIJKLM", "a 80 50 230", "a 145 80 230", "a 100 50 230", ""}));
    EXPECT_EQ(time({";555|ABCDEFGHI", "a", ">a", ""}), (Lines{";ABCDEFGHI", "a 90 50 230", "a 145 80 230", ""}));
    EXPECT_EQ(time({";555|ABCDEFGH", "a", ""}), (Lines{";ABCDEFGH", "a 100 50 230", ""}));
    // Speed 10 and pitch 11 of the engine's settings.
    EXPECT_EQ(time({";565|A", "a", ">a", ""}, 2.0, 0.8 - 10 / 15.0), (Lines{";A", "a 13 50 460", "a 19 80 552", ""}));
    EXPECT_EQ(tts::phonemeDuration(prosody, "A"), 100);   // names are compared exactly
    EXPECT_EQ(tts::phonemeDuration(prosody, "a"), 100);
    EXPECT_EQ(tts::phonemeDuration(prosody, "_,"), 250);
}

TEST_F(PhonemeTiming, PutsFillersWhereTheVoiceLacksADiphone) {
    EXPECT_EQ(time({";055|ALT", "a", "l", "t", ""}), (Lines{";ALT", "a 100", "l 100", "_ 50", "t 100", ""}));
    EXPECT_EQ(time({";055|RT", "r2", "t", ""}), (Lines{";RT", "r2 100", "_ 50", "t 100", ""}));
    EXPECT_EQ(time({";055|KT", "k", "t", ""}), (Lines{";KT", "k 100", "y 50", "t 100", ""}));
    // The last phoneme before a word boundary still joins the next word's first.
    EXPECT_EQ(time({";055|L", "l", "", ";055|T", "t", ""}), (Lines{";L", "l 100", "", ";T", "_ 50", "t 100", ""}));
}

TEST_F(PhonemeTiming, LowersThePitchAcrossAPhraseAndStartsAgainAfterAPause) {
    ASSERT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\na=500\n_,=250\n[CHAVES]\n[PROSÓDIA]\n"
                                        "TABHERTZ=0,0,0,0,0,100,120,0,0,0\nDECLINAÇÃO=10,15\n")));
    // Targets at 250 ms (50 % of the first a: 2.5 % lower), then past the most (15 %),
    // counted at the table's durations whatever the speed; a pause starts the next
    // phrase at the top.
    EXPECT_EQ(time({";565|A", "a", "a", ">a", "a", "", ";055|,", "_,", "", ";555|B", "a", ""}, 1.0, 0.5),
              (Lines{";A", "a 250 50 224", "a 250", "a 362 80 234", "a 362 50 195", "", ";,", "_ 125", "", ";B",
                     "a 250 50 224", ""}));
}

TEST_F(PhonemeTiming, TakesALineOfMarksAsTheEndOfAWord) {
    EXPECT_EQ(time({";565|A", ">", "a", ""}), (Lines{";A", "", "a 100 50 230", ""}));
}

TEST_F(PhonemeTiming, AnUtterancesEdgesTakeTheirOwnPausesAndInnerBoundariesKeepTheirs) {
    ASSERT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\na=100\n__=220\n_.=420\n_[=0\n_]=125\n[CHAVES]\n[PROSÓDIA]\n"
                                        "TABHERTZ=0,0,0,0,0,0,0,0,0,0\n")));
    struct Case {
        Lines in, out;
    };
    const Case cases[] = {
        // The first pause before the sounds, the first after them; any more there last nothing.
        {{";555|", "__", "", ";555|A", "a", "", ";555|.", "_.", ";555|", "__", "", "__"},
         {";", "_ 0", "", ";A", "a 100", "", ";.", "_ 125", ";", "_ 0", "", "_ 0"}},
        // A sentence's end inside the text keeps its pause.
        {{"__", "", ";555|A", "a", "", ";555|.", "_.", "", ";555|A", "a", "", "__"},
         {"_ 0", "", ";A", "a 100", "", ";.", "_ 420", "", ";A", "a 100", "", "_ 125"}},
        // A pause of a given length is kept, at the edges too.
        {{"_ 40", "a", "_ 30"}, {"_ 40", "a 100", "_ 30"}},
        // Nothing to speak: no edges to shorten.
        {{"__", "_."}, {"_ 220", "_ 420"}},
    };
    for (const Case& c : cases) EXPECT_EQ(time(c.in), c.out) << c.in.size();

    // A prosody file without the edges' entries keeps the pauses it names.
    ASSERT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\na=100\n__=220\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=0,0,0,0,0,0,0,0,0,0\n")));
    EXPECT_EQ(time({"__", "a", "__"}), (Lines{"_ 220", "a 100", "_ 220"}));
}

TEST_F(PhonemeTiming, TimesAListGivenInPiecesAsTheWholeList) {
    ASSERT_TRUE(prosody.loadProsodyText(cp("[DURAÇÃO]\na=100\n__=220\n_.=420\n_[=0\n_]=125\n[CHAVES]\n[PROSÓDIA]\n"
                                        "TABHERTZ=0,0,0,0,0,100,120,0,0,0\nDECLINAÇÃO=10,15\n")));
    // Pauses at both edges and inside, words not closed by an empty line (the end of
    // a piece is then no word's end), a phrase's fall across a cut, fillers.
    const Lines lists[] = {
        {";565|", "__", "", ";565|A", "a", ">a", "a", ";565|.", "_.", ";565|", "__", "", ";565|LA", "l", ">a", "",
         ";565|T", "t", ";555|.", "_.", ";555|", "__", "", "__"},
        {";565|", "__", "", ";565|", "__", "", ";565|A", ">a", "a", ";555|A", "a", "", ";555|", "__", ";555|", "__"},
        {";565|A", "a", ";565|", "__"},
    };
    for (const Lines& list : lists) {
        std::vector<std::size_t> markers;
        for (std::size_t i = 1; i < list.size(); ++i)
            if (list[i].size() > 4 && list[i][0] == ';') markers.push_back(i);
        // Cut before every subset of the markers.
        for (unsigned subset = 0; subset < (1u << markers.size()); ++subset) {
            std::string lastPhoneme;
            tts::PhonemeTimer timer(prosody, lastPhoneme, 2.0, 0.5);
            Lines out, timed;
            std::size_t from = 0;
            for (std::size_t k = 0; k <= markers.size(); ++k) {
                if (k < markers.size() && !(subset & (1u << k))) continue;
                std::size_t to = k < markers.size() ? markers[k] : list.size();
                Lines piece;
                for (std::size_t i = from; i < to; ++i) piece.push_back(cp(list[i]));
                timer.add(piece, timed);
                out.insert(out.end(), timed.begin(), timed.end());
                from = to;
            }
            timer.finish(timed);
            out.insert(out.end(), timed.begin(), timed.end());
            EXPECT_EQ(out, time(list, 2.0, 0.5)) << list.size() << " lines cut by " << subset;
        }
    }
}

}  // namespace
