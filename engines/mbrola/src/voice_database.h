// The voice database: phoneme names, diphones with their pitch marks, and one block
// of 16-bit samples recorded at a single constant pitch. The file layout (see the
// README) is checked field by field and then trusted by the synthesis; the builder
// writes it with serializeDatabase, so both sides share one definition.
//
// The file is mapped, not read: only the diphones an utterance uses are ever paged
// in, so a short text neither waits for nor holds the whole voice in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kmbrola {

inline constexpr std::size_t kMaxPhonemeName = 3;
inline constexpr std::size_t kMaxPhonemes = 255;
inline constexpr std::size_t kMaxInfo = 4096;
inline constexpr std::uint32_t kMaxSamples = 1u << 28;
inline constexpr std::uint32_t kMaxMarks = 1u << 24;

struct Diphone {
    std::uint8_t left = 0, right = 0;  // phoneme indices
    std::uint32_t first = 0;           // first sample in Database::samples
    std::uint32_t count = 0;           // samples, from the middle of left to the middle of right
    std::uint32_t boundary = 0;        // where left ends and right begins, from `first`
    std::uint32_t firstMark = 0;       // first pitch mark in Database::marks
    std::uint32_t markCount = 0;       // marks, sample offsets from `first`, increasing
};

struct Database {
    std::uint32_t rate = 16000;  // samples a second
    double period = 160;         // the recording's one pitch period, in samples
    std::string info;            // a line or two about the voice
    std::vector<std::string> phonemes;
    std::vector<Diphone> diphones;
    std::vector<std::uint32_t> marks;
    // The samples, little-endian 16-bit, where the database lies (the mapped file or
    // the caller's buffer); any alignment.
    const std::uint8_t* sampleBytes = nullptr;
    std::uint32_t sampleCount = 0;
    // The samples of a database being built, written by serializeDatabase.
    std::vector<std::int16_t> samples;
    // Keeps the mapped file alive.
    std::shared_ptr<void> storage;

    // -1 when absent. The pair table is built by parseDatabase (or by index()).
    int phonemeIndex(std::string_view name) const;
    int diphoneIndex(int left, int right) const {
        return pairs_[static_cast<std::size_t>(left) * phonemes.size() + static_cast<std::size_t>(right)];
    }
    const std::uint32_t* marksOf(const Diphone& d) const { return marks.data() + d.firstMark; }
    std::int16_t sample(std::size_t i) const {
        return static_cast<std::int16_t>(sampleBytes[2 * i] | sampleBytes[2 * i + 1] << 8);
    }
    // Builds the pair table; false when a pair appears twice.
    bool index();

private:
    std::vector<int> pairs_;
};

// Reads a database from memory (which must outlive `out`: the samples are not copied). False with the reason in `error` on anything out of
// place: wrong magic or version, counts over the limits, fields pointing outside the
// data, marks out of order, a pair given twice, a damaged checksum, a wrong length.
// The checksum covers everything but the samples (reading it must not page in the
// whole voice); `checkSum` false skips it, so fuzzing reaches the other checks.
bool parseDatabase(const std::uint8_t* data, std::size_t size, Database& out, std::string& error, bool checkSum = true);
bool loadDatabaseFile(const char* path, Database& out, std::string& error);
std::vector<std::uint8_t> serializeDatabase(const Database& db);

}  // namespace kmbrola
