// RIFF WAV files and images built byte by byte for the audio tests, and the seed
// corpus the RIFF fuzz target starts from (every case a test builds is a seed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace wavtest {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct Wav {
    std::uint32_t rate = 11025;
    std::uint16_t bits = 8, channels = 1;
    Bytes data;
    const char* riff = "RIFF";
    const char* fmt = "fmt ";
    const char* dataTag = "data";
    std::uint32_t formatLength = 16;
    std::vector<std::pair<std::string, Bytes>> chunksBefore;   // between "fmt " and "data"
    long long statedDataLength = -1;                           // -1: the real length
};

inline Bytes build(const Wav& w) {
    Bytes b;
    tag(b, w.riff);
    put32(b, 0);   // patched below
    tag(b, "WAVE");
    tag(b, w.fmt);
    put32(b, w.formatLength);
    Bytes body;
    put16(body, 1);
    put16(body, w.channels);
    put32(body, w.rate);
    put32(body, w.rate * w.channels * (w.bits / 8));
    put16(body, static_cast<std::uint16_t>(w.channels * (w.bits / 8)));
    put16(body, w.bits);
    body.resize(w.formatLength, 0);
    b.insert(b.end(), body.begin(), body.end());
    for (const auto& [name, chunk] : w.chunksBefore) {
        tag(b, name.c_str());
        put32(b, static_cast<std::uint32_t>(chunk.size()));
        b.insert(b.end(), chunk.begin(), chunk.end());
        if (chunk.size() & 1) b.push_back(0);
    }
    tag(b, w.dataTag);
    put32(b, w.statedDataLength >= 0 ? static_cast<std::uint32_t>(w.statedDataLength)
                                     : static_cast<std::uint32_t>(w.data.size()));
    b.insert(b.end(), w.data.begin(), w.data.end());
    std::uint32_t riffLength = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riffLength >> (8 * i));
    return b;
}

// Samples that never repeat within 251 bytes and never sit on the silence level.
inline Bytes pattern(std::size_t n, unsigned seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t v = static_cast<std::uint8_t>((i * 7 + seed) % 251);
        b[i] = v == 128 ? 129 : v;
    }
    return b;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// <build>/fuzz-seeds/riff/NAME: what the fuzz target starts from.
inline void seed(const std::string& name, const Bytes& bytes) {
#ifdef KALIMO_BIN_DIR
    std::filesystem::path dir = std::filesystem::path(KALIMO_BIN_DIR).parent_path() / "fuzz-seeds" / "riff";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) writeFile(dir / name, bytes);
#else
    (void)name;
    (void)bytes;
#endif
}

}  // namespace wavtest
