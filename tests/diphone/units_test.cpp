// The units a phonetic string asks for, and what the fallbacks make of a missing one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diphone/units.h"

namespace {

using diphone::resolveUnits;
using diphone::unitRequests;
using Names = std::vector<std::string>;

Names names(const std::string& phonetic) {
    Names out;
    for (const auto& r : unitRequests(phonetic)) out.push_back(r.name);
    return out;
}

TEST(Units, SegmentsAndParts) {
    struct Case {
        const char* phonetic;
        Names units;
    } cases[] = {
        {"[kA/za]", {"$KAZA"}},                 // the "/" is joined over: one segment
        {"[ k/A/ z/a]", {"$KA", "$ZA"}},        // spaces end segments
        {"[kar]", {"$KA", "$R"}},
        {"[pra]", {"$P", "$RA"}},
        {"[ma~y]", {"$MACIRC", "$AYTIL"}},
        {"[ k/a~/ t/A/r]", {"$KATIL", "$TA", "$R"}},
        {"[ m/A~w]", {"$MACIRC", "$AWTIL"}},
        {"[ l/O^/w]", {"$LOCIRC", "$OWCIRC"}},
        {"[ tch/I /a]", {"$TCHI", "$A"}},
        {"[ k/A/ rr/u]", {"$KA", "$RRU"}},
        {"[kArr]", {"$KA", "$RR"}},
        {"[ d/A/ d/u/s]", {"$DA", "$DU", "$S"}},
        {"[ /_,]", {}},                          // a pause, not a unit
        {"[ /_C/A]", {"_67"}},                   // a letter recording: the rest is not played
        {"[ /_b][ /_c]", {"_98", "_99"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.phonetic), c.units) << c.phonetic;
    // A long run is cut at a "/" once the segment holds more than 8 characters.
    EXPECT_EQ(names("[babababa/bi/ko]"), (Names{"$BABABABABI", "$KO"}));
}

TEST(Units, StressModeAndFactors) {
    auto r = unitRequests("[ k/A/ z/a]");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].stressMode, 2);   // the stressed part plays whole
    EXPECT_EQ(r[1].stressMode, 0);   // after it, parts are cut
    r = unitRequests("[ma~y]");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].factor, 0.6);
    EXPECT_DOUBLE_EQ(r[1].factor, 1.0);
    r = unitRequests("[pA][ka]");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].stressMode, 1);   // every word group starts again
}

TEST(Units, Fallbacks) {
    std::set<std::string> db = {"$KA", "$A", "$ZA", "$KACIRC", "$NN", "$S"};
    auto has = [&](const std::string& n) { return db.count(n) > 0; };

    auto r = resolveUnits("[kA/za]", has);   // $KAZA, then $KAZ (missing, silent), then $A
    EXPECT_EQ(r.missing, (Names{"$KAZA"}));
    EXPECT_EQ(r.played, (Names{"$A"}));
    EXPECT_EQ(r.silent, (Names{"$KAZ"}));

    r = resolveUnits("[ka~]", has);   // nasal: the closed vowel and the nasal tail
    EXPECT_EQ(r.played, (Names{"$KACIRC", "$NN"}));

    r = resolveUnits("[ki~]", has);   // i and u take no closed form: $KI, missing, is $K + $I
    EXPECT_EQ(r.noise, (Names{"$K", "$I"}));

    // A missing recording: noise for a two-character name, silence for a longer one.
    r = resolveUnits("[ /_\x07][ /_A]", [](const std::string&) { return false; });
    EXPECT_EQ(r.noise, (Names{"_7"}));
    EXPECT_EQ(r.silent, (Names{"_65"}));

    // Longer than any index name: never found, straight to the fallbacks.
    r = resolveUnits("[bebebebeba]", [](const std::string&) { return true; });
    EXPECT_EQ(r.missing, (Names{"$BEBEBEBEBA"}));
    EXPECT_EQ(r.silent, (Names{"$BEBEBEBEB"}));
    EXPECT_EQ(r.played, (Names{"$A"}));
}

}  // namespace
