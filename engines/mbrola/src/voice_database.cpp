#include "voice_database.h"

#include <cstdio>
#include <cstring>
#include <memory>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kmbrola {

namespace {

constexpr char kMagic[8] = {'K', 'A', 'L', 'D', 'I', 'F', 'O', 'N'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kNameBytes = 4;
constexpr std::size_t kDiphoneBytes = 24;

std::uint32_t fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool take(std::size_t n) {
        if (n > left) return false;
        left -= n;
        return true;
    }
    std::uint32_t u32() {
        std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        p += 4;
        return v;
    }
    std::uint16_t u16() {
        std::uint16_t v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        p += 2;
        return v;
    }
    std::uint8_t u8() { return *p++; }
};

struct Writer {
    std::vector<std::uint8_t>& out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
};

bool validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPhonemeName) return false;
    for (unsigned char c : name)
        if (c <= ' ' || c >= 127 || c == ';' || c == '#') return false;
    return true;
}

bool fail(std::string& error, const char* why) {
    error = why;
    return false;
}

}  // namespace

int Database::phonemeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < phonemes.size(); ++i)
        if (phonemes[i] == name) return static_cast<int>(i);
    return -1;
}

bool Database::index() {
    pairs_.assign(phonemes.size() * phonemes.size(), -1);
    for (std::size_t i = 0; i < diphones.size(); ++i) {
        int& slot = pairs_[diphones[i].left * phonemes.size() + diphones[i].right];
        if (slot >= 0) return false;
        slot = static_cast<int>(i);
    }
    return true;
}

struct Database::SampleCache {
    int fd = -1;                 // the file, when the samples are read from it
    std::uint64_t offset = 0;    // where the samples begin in it
    std::vector<std::vector<std::int16_t>> slots;
    std::vector<int> loaded;     // in the order they were read
    std::size_t oldest = 0;      // next to let go of, in `loaded`
    bool lost = false;           // a read of the file came back short
    ~SampleCache() {
#if !defined(_WIN32)
        if (fd >= 0) ::close(fd);
#endif
    }
};

namespace {
// Diphones kept decoded: a sentence of 30 words uses about 120 different ones, so a
// sentence spoken again, or prompts of a dialogue spoken in turn, read nothing from the
// file (48 made every repetition read each of them again). About 3 KB each.
constexpr std::size_t kCachedDiphones = 192;

void decode(const std::uint8_t* from, std::size_t count, std::int16_t* to) {
    for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<std::int16_t>(from[2 * i] | from[2 * i + 1] << 8);
}
}  // namespace

const std::int16_t* Database::diphoneSamples(int index) const {
    SampleCache& c = *cache_;
    const Diphone& d = diphones[static_cast<std::size_t>(index)];
    std::vector<std::int16_t>& slot = c.slots[static_cast<std::size_t>(index)];
    if (!slot.empty()) return slot.data() + d.context;
    if (c.loaded.size() == kCachedDiphones) {
        std::vector<std::int16_t>().swap(c.slots[static_cast<std::size_t>(c.loaded[c.oldest])]);
        c.loaded[c.oldest] = index;
        c.oldest = (c.oldest + 1) % kCachedDiphones;
    } else {
        c.loaded.push_back(index);
    }
    const std::size_t from = std::size_t{d.first} - d.context, count = std::size_t{d.count} + 2 * std::size_t{d.context};
    slot.assign(count, 0);
    if (sampleBytes) {
        decode(sampleBytes + 2 * from, count, slot.data());
    } else {
#if !defined(_WIN32)
        std::vector<std::uint8_t> raw(2 * count);
        ssize_t got = ::pread(c.fd, raw.data(), raw.size(), static_cast<off_t>(c.offset + 2 * std::uint64_t{from}));
        if (got == static_cast<ssize_t>(raw.size())) decode(raw.data(), count, slot.data());
        else c.lost = true;
#endif
    }
    return slot.data() + d.context;
}

bool Database::samplesLost() const { return cache_ && cache_->lost; }

bool parseDatabase(const std::uint8_t* data, std::size_t size, Database& out, std::string& error, bool checkSum) {
    out = Database{};
    if (!data || size < kHeaderSize + 4) return fail(error, "the database is truncated");
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return fail(error, "not a voice database of this synthesizer");
    Reader r{data + sizeof kMagic, size - sizeof kMagic - 4};
    r.take(kHeaderSize - sizeof kMagic);
    if (r.u16() != kVersion) return fail(error, "the database has a format version this synthesizer does not read");
    r.u16();
    Database db;
    db.rate = r.u32();
    std::uint32_t periodMilli = r.u32();
    std::uint32_t phonemeCount = r.u32(), diphoneCount = r.u32(), markCount = r.u32(), sampleCount = r.u32();
    std::uint32_t infoLength = r.u32();
    if (db.rate < 8000 || db.rate > 48000) return fail(error, "the database's sampling rate is out of range");
    if (periodMilli < 2000 || periodMilli > db.rate * 1000u / 20) return fail(error, "the database's pitch is out of range");
    db.period = periodMilli / 1000.0;
    if (phonemeCount == 0 || phonemeCount > kMaxPhonemes || diphoneCount == 0 ||
        diphoneCount > phonemeCount * phonemeCount || markCount > kMaxMarks || sampleCount > kMaxSamples ||
        infoLength > kMaxInfo)
        return fail(error, "the database's counts are out of range");
    // Everything after the header has a size fixed by the counts: check it once.
    std::uint64_t expected = std::uint64_t{infoLength} + std::uint64_t{phonemeCount} * kNameBytes +
                             std::uint64_t{diphoneCount} * kDiphoneBytes + std::uint64_t{markCount} * 4 +
                             std::uint64_t{sampleCount} * 2;
    if (expected > r.left) return fail(error, "the database is truncated");
    if (expected < r.left) return fail(error, "the database has bytes after its end");
    const std::size_t metadata = size - 4 - std::size_t{sampleCount} * 2;
    std::uint32_t stored = data[size - 4] | data[size - 3] << 8 | data[size - 2] << 16 |
                           static_cast<std::uint32_t>(data[size - 1]) << 24;
    if (checkSum && stored != fnv1a(data, metadata)) return fail(error, "the database is damaged (checksum)");

    db.info.assign(reinterpret_cast<const char*>(r.p), infoLength);
    r.p += infoLength;
    for (std::uint32_t i = 0; i < phonemeCount; ++i) {
        const char* name = reinterpret_cast<const char*>(r.p);
        std::size_t len = strnlen(name, kNameBytes);
        for (std::size_t k = len; k < kNameBytes; ++k)
            if (r.p[k] != 0) return fail(error, "a phoneme name is malformed");
        db.phonemes.emplace_back(name, len);
        r.p += kNameBytes;
        if (!validName(db.phonemes.back())) return fail(error, "a phoneme name is malformed");
        if (db.phonemeIndex(db.phonemes.back()) != static_cast<int>(i)) return fail(error, "a phoneme is named twice");
    }
    if (db.phonemeIndex("_") < 0) return fail(error, "the database has no silence phoneme \"_\"");
    db.diphones.resize(diphoneCount);
    for (Diphone& d : db.diphones) {
        d.left = r.u8();
        d.right = r.u8();
        d.context = r.u16();
        d.first = r.u32();
        d.count = r.u32();
        d.boundary = r.u32();
        d.firstMark = r.u32();
        d.markCount = r.u32();
        if (d.left >= phonemeCount || d.right >= phonemeCount) return fail(error, "a diphone names an unknown phoneme");
        if (d.count == 0 || d.first > sampleCount || d.count > sampleCount - d.first || d.boundary > d.count ||
            d.context > d.first || d.context > sampleCount - d.first - d.count)
            return fail(error, "a diphone's samples lie outside the database");
        if (d.markCount == 0 || d.firstMark > markCount || d.markCount > markCount - d.firstMark)
            return fail(error, "a diphone's pitch marks lie outside the database");
    }
    db.marks.resize(markCount);
    for (std::uint32_t& m : db.marks) m = r.u32();
    for (const Diphone& d : db.diphones) {
        const std::uint32_t* m = db.marksOf(d);
        for (std::uint32_t k = 0; k < d.markCount; ++k)
            if (m[k] >= d.count || (k > 0 && m[k] <= m[k - 1]))
                return fail(error, "a diphone's pitch marks are out of order");
    }
    db.sampleBytes = r.p;
    db.sampleCount = sampleCount;
    db.cache_ = std::make_shared<Database::SampleCache>();
    db.cache_->slots.resize(diphoneCount);
    db.cache_->offset = static_cast<std::uint64_t>(r.p - data);
    if (!db.index()) return fail(error, "a diphone appears twice in the database");
    out = std::move(db);
    return true;
}

bool loadDatabaseFile(const char* path, Database& out, std::string& error, bool* missing) {
    out = Database{};
    if (missing) *missing = true;
    if (!path || !*path) return fail(error, "no database was named");
#if !defined(_WIN32)
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, "the database cannot be opened");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, "the database is not a file");
    }
    if (missing) *missing = false;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size < kHeaderSize + 4) {
        ::close(fd);
        return fail(error, "the database is truncated");
    }
    // Mapped only to check and copy the tables; the samples are read as needed.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        return fail(error, "the database cannot be read");
    }
    bool ok = parseDatabase(static_cast<const std::uint8_t*>(map), size, out, error);
    ::munmap(map, size);
    if (!ok) {
        ::close(fd);
        return false;
    }
    out.sampleBytes = nullptr;
    out.cache_->fd = fd;
    return true;
#else
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    if (!f) return fail(error, "the database cannot be opened");
    if (missing) *missing = false;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        if (bytes->size() + n > (std::size_t{kMaxSamples} + kMaxMarks) * 4) return fail(error, "the database is too large");
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    if (std::ferror(f.get())) return fail(error, "the database cannot be read");
    if (!parseDatabase(bytes->data(), bytes->size(), out, error)) return false;
    out.keep_ = bytes;
    return true;
#endif
}

std::vector<std::uint8_t> serializeDatabase(const Database& db) {
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    Writer w{out};
    w.u16(kVersion);
    w.u16(0);
    w.u32(db.rate);
    w.u32(static_cast<std::uint32_t>(db.period * 1000 + 0.5));
    w.u32(static_cast<std::uint32_t>(db.phonemes.size()));
    w.u32(static_cast<std::uint32_t>(db.diphones.size()));
    w.u32(static_cast<std::uint32_t>(db.marks.size()));
    w.u32(static_cast<std::uint32_t>(db.samples.size()));
    w.u32(static_cast<std::uint32_t>(db.info.size()));
    out.insert(out.end(), db.info.begin(), db.info.end());
    for (const std::string& name : db.phonemes) {
        std::uint8_t field[kNameBytes] = {};
        std::memcpy(field, name.data(), std::min(name.size(), kMaxPhonemeName));
        out.insert(out.end(), field, field + kNameBytes);
    }
    for (const Diphone& d : db.diphones) {
        w.u8(d.left);
        w.u8(d.right);
        w.u16(d.context);
        w.u32(d.first);
        w.u32(d.count);
        w.u32(d.boundary);
        w.u32(d.firstMark);
        w.u32(d.markCount);
    }
    for (std::uint32_t m : db.marks) w.u32(m);
    const std::uint32_t sum = fnv1a(out.data(), out.size());
    for (std::int16_t s : db.samples) w.u16(static_cast<std::uint16_t>(s));
    w.u32(sum);
    return out;
}

}  // namespace kmbrola
