#include "wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/riff.h"
#include "sample_conversion.h"

namespace voicebuilder {

std::vector<std::uint8_t> canonicalHeader(std::uint32_t dataLength) {
    std::vector<std::uint8_t> h(formats::wavHeaderSize);
    formats::buildWavHeader(h.data(), dataLength, kRecordingRate, 8, 1);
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
