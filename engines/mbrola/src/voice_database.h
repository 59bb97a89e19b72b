// The voice database: phoneme names, diphones with their pitch marks, and one block
// of 16-bit samples recorded at a single constant pitch. The file layout (see the
// README) is checked field by field and then trusted by the synthesis; the builder
// writes it with serializeDatabase, so both sides share one definition.
//
// Only the file's tables are read at start; the samples are read a diphone at a time
// as speech needs them, so a short text neither waits for nor holds the whole voice.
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
    // Samples of the recording kept on each side, just before `first` and just after
    // the last, so that grains near the diphone's ends are whole.
    std::uint16_t context = 0;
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
    // The samples, little-endian 16-bit: in memory when the database was parsed from
    // a buffer, else read from the file a diphone at a time (see diphoneSamples).
    const std::uint8_t* sampleBytes = nullptr;
    std::uint32_t sampleCount = 0;
    // The samples of a database being built, written by serializeDatabase.
    std::vector<std::int16_t> samples;

    // -1 when absent. The pair table is built by parseDatabase (or by index()).
    int phonemeIndex(std::string_view name) const;
    int diphoneIndex(int left, int right) const {
        return pairs_[static_cast<std::size_t>(left) * phonemes.size() + static_cast<std::size_t>(right)];
    }
    const std::uint32_t* marksOf(const Diphone& d) const { return marks.data() + d.firstMark; }
    // The samples of diphone `index`, valid until the next call, with its context
    // readable before [0] and after [count - 1]. A couple of hundred diphones
    // are kept; others are read again when needed, so memory holds about what a
    // sentence uses, not the voice. A diphone the file no longer gives is silence,
    // and samplesLost() tells from then on.
    const std::int16_t* diphoneSamples(int index) const;
    // The file no longer gave the samples of a diphone (cut short or changed since it
    // was loaded).
    bool samplesLost() const;
    // Builds the pair table; false when a pair appears twice.
    bool index();

private:
    friend bool parseDatabase(const std::uint8_t*, std::size_t, Database&, std::string&, bool);
    friend bool loadDatabaseFile(const char*, Database&, std::string&, bool*);
    struct SampleCache;
    std::vector<int> pairs_;
    std::shared_ptr<SampleCache> cache_;
    std::shared_ptr<void> keep_;  // the whole file, where it is read at once
};

// Reads a database from memory (which must outlive `out`: the samples are not copied). False with the reason in `error` on anything out of
// place: wrong magic or version, counts over the limits, fields pointing outside the
// data, marks out of order, a pair given twice, a damaged checksum, a wrong length.
// The checksum covers everything but the samples (reading it must not page in the
// whole voice); `checkSum` false skips it, so fuzzing reaches the other checks.
bool parseDatabase(const std::uint8_t* data, std::size_t size, Database& out, std::string& error, bool checkSum = true);
// `missing`, when given, tells a file that cannot be opened from one that is damaged.
bool loadDatabaseFile(const char* path, Database& out, std::string& error, bool* missing = nullptr);
std::vector<std::uint8_t> serializeDatabase(const Database& db);

}  // namespace kmbrola
