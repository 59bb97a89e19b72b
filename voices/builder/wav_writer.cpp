#include "wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sample_conversion.h"

namespace voicebuilder {

namespace {
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

std::vector<std::uint8_t> canonicalHeader(std::uint32_t dataLength) {
    std::vector<std::uint8_t> h(44, 0);
    std::memcpy(&h[0], "RIFF", 4);
    put32(h, 4, dataLength + 36);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(h, 16, 16);
    put16(h, 20, 1);  // PCM
    put16(h, 22, 1);  // mono
    put32(h, 24, kRecordingRate);
    put32(h, 28, kRecordingRate);  // bytes per second at one byte a sample
    put16(h, 32, 1);               // block align
    put16(h, 34, 8);               // bits per sample
    std::memcpy(&h[36], "data", 4);
    put32(h, 40, dataLength);
    return h;
}

bool writeFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        error = part + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

bool writeWavFile(const std::string& path, const std::vector<std::uint8_t>& samples, std::string& error) {
    std::vector<std::uint8_t> bytes = canonicalHeader(static_cast<std::uint32_t>(samples.size()));
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return writeFileWhole(path, bytes, error);
}

}  // namespace voicebuilder
