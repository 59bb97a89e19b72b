// The voice database format: what the builder writes is what the loader reads, and
// the loader refuses anything that points outside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "voice_database.h"

using kmbrola::Database;

namespace {

// Two phonemes, four diphones of 400 samples each, marks every 100 samples; with
// `context`, that many samples more on each side of every diphone.
Database tinyVoice(std::uint16_t context = 0) {
    Database db;
    db.rate = 16000;
    db.period = 100;
    db.info = "tiny";
    db.phonemes = {"_", "a"};
    for (std::uint8_t l = 0; l < 2; ++l)
        for (std::uint8_t r = 0; r < 2; ++r) {
            kmbrola::Diphone d;
            d.left = l, d.right = r;
            d.context = context;
            for (int i = 0; i < context; ++i) db.samples.push_back(-1);
            d.first = static_cast<std::uint32_t>(db.samples.size());
            d.count = 400;
            d.boundary = 200;
            d.firstMark = static_cast<std::uint32_t>(db.marks.size());
            d.markCount = 2;
            db.marks.insert(db.marks.end(), {150, 250});
            for (int i = 0; i < 400; ++i) db.samples.push_back(static_cast<std::int16_t>(l * 1000 + r * 100 + i));
            for (int i = 0; i < context; ++i) db.samples.push_back(-2);
            db.diphones.push_back(d);
        }
    return db;
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(VoiceDatabase, WhatIsWrittenIsRead) {
    auto bytes = kmbrola::serializeDatabase(tinyVoice());
    Database db;
    std::string error;
    ASSERT_TRUE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error)) << error;
    EXPECT_EQ(db.info, "tiny");
    EXPECT_EQ(db.period, 100);
    EXPECT_EQ(db.phonemeIndex("a"), 1);
    int d = db.diphoneIndex(1, 0);
    ASSERT_GE(d, 0);
    EXPECT_EQ(db.diphoneSamples(d)[7], 1007);
    EXPECT_EQ(db.marksOf(db.diphones[d])[1], 250u);
}

TEST(VoiceDatabase, ContextAroundADiphoneIsReadWithIt) {
    // From the file (read a diphone at a time) and from memory, on the first reading
    // and on one kept from before.
    auto bytes = kmbrola::serializeDatabase(tinyVoice(10));
    const auto path = std::filesystem::temp_directory_path() / ("kalimo-context-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Database fromFile, fromMemory;
    std::string error;
    ASSERT_TRUE(kmbrola::loadDatabaseFile(path.c_str(), fromFile, error)) << error;
    ASSERT_TRUE(kmbrola::parseDatabase(bytes.data(), bytes.size(), fromMemory, error)) << error;
    std::filesystem::remove(path);
    for (Database* db : {&fromFile, &fromMemory})
        for (int reading = 0; reading < 2; ++reading)
            for (int d = 0; d < 4; ++d) {
                const std::int16_t* x = db->diphoneSamples(d);
                EXPECT_EQ(x[0], (d / 2) * 1000 + (d % 2) * 100) << "diphone " << d << ", reading " << reading;
                EXPECT_EQ(x[-10], -1) << "the context before";
                EXPECT_EQ(x[409], -2) << "the context after";
            }
    // Context reaching past the samples is refused.
    auto wide = tinyVoice(10);
    wide.diphones[3].context = 11;
    bytes = kmbrola::serializeDatabase(wide);
    EXPECT_FALSE(kmbrola::parseDatabase(bytes.data(), bytes.size(), fromMemory, error));
    wide.diphones[3].context = 10;
    wide.diphones[0].context = 11;
    bytes = kmbrola::serializeDatabase(wide);
    EXPECT_FALSE(kmbrola::parseDatabase(bytes.data(), bytes.size(), fromMemory, error));
}

TEST(VoiceDatabase, FieldsOutOfPlaceAreRefused) {
    // Offsets: header 40, info 4, names 2 x 4, then 24-byte diphone records.
    const std::size_t record = 40 + 4 + 8;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"version", 8, 2},
        {"rate", 12, 100},
        {"period", 16, 1},
        {"phoneme count", 20, 0},
        {"diphone count", 24, 5},
        {"mark count", 28, 1u << 30},
        {"sample count", 32, 0xFFFFFFFF},
        {"info length", 36, 5000},
        {"phoneme of a diphone", record, 7},
        {"samples past the end", record + 4, 1599},
        {"boundary past the diphone", record + 12, 401},
        {"marks past the end", record + 16, 7},
        {"no marks", record + 20, 0},
        {"a mark outside its diphone", 40 + 4 + 8 + 4 * 24, 400},
        {"a name not ended by zeros", 44 + 4, 0x61005F},
        {"the same name twice", 44 + 4, 0x5F},
    };
    const auto good = kmbrola::serializeDatabase(tinyVoice());
    for (const Case& c : cases) {
        auto bytes = good;
        put32(bytes, c.at, c.value);
        Database db;
        std::string error;
        EXPECT_FALSE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error, false)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error, true)) << c.what;
    }
    // The same pair twice.
    auto twice = tinyVoice();
    twice.diphones[1].right = 0;
    auto bytes = kmbrola::serializeDatabase(twice);
    Database db;
    std::string error;
    EXPECT_FALSE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error));
    // Damaged metadata, caught by the checksum alone.
    bytes = good;
    bytes[40 + 1] ^= 1;  // a letter of the info text
    EXPECT_FALSE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error));
    EXPECT_TRUE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error, false));
}

// <build>/fuzz-seeds/mbrola_db and mbrola_pho: what the fuzz targets start from.
TEST(VoiceDatabase, FuzzSeeds) {
    namespace fs = std::filesystem;
    fs::path seeds = fs::path(KALIMO_BIN_DIR).parent_path() / "fuzz-seeds";
    fs::create_directories(seeds / "mbrola_db");
    fs::create_directories(seeds / "mbrola_pho");
    auto bytes = kmbrola::serializeDatabase(tinyVoice());
    std::ofstream(seeds / "mbrola_db" / "tiny", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ofstream(seeds / "mbrola_pho" / "lines", std::ios::binary)
        << "; a word\n_ 50\na 120 0 100 50 140 100 90\ns 80\n#\na 1e3 10 400\n_ 10\n";
    Database db;
    std::string error;
    EXPECT_TRUE(kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error)) << error;
}
