#include "formats/riff.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "formats/byte_order.h"

namespace formats {

namespace {
constexpr std::size_t formatBodyUsed = 16;


bool tagIs(const std::uint8_t* p, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (std::toupper(p[i]) != std::toupper(static_cast<unsigned char>(tag[i]))) return false;
    return true;
}

WavFormat formatOf(const std::uint8_t* body) {
    WavFormat f;
    f.channels = getLittle16(body + 2);
    f.samplesPerSecond = getLittle32(body + 4);
    f.bitsPerSample = getLittle16(body + 14);
    return f;
}

// The template every generated sound starts from: 11025 Hz, 8 bits, mono.
constexpr std::uint8_t headerTemplate[wavHeaderSize] = {
    'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
    0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
}  // namespace

void buildWavHeader(std::uint8_t* destination, std::uint32_t dataLength, std::uint32_t samplesPerSecond,
                    std::uint16_t bits, std::uint16_t channels) {
    std::memcpy(destination, headerTemplate, wavHeaderSize);
    std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
    putLittle32(destination + 4, dataLength + 36);
    putLittle16(destination + 22, channels);
    putLittle32(destination + 24, samplesPerSecond);
    putLittle32(destination + 28, samplesPerSecond * blockAlign);
    putLittle16(destination + 32, blockAlign);
    putLittle16(destination + 34, bits);
    putLittle32(destination + 40, dataLength);
}

std::size_t MemoryReader::read(void* destination, std::size_t count) {
    std::size_t n = std::min(count, size_ - pos_);
    if (n) std::memcpy(destination, bytes_ + pos_, n);
    pos_ += n;
    return n;
}

bool MemoryReader::skip(std::uint64_t count) {
    if (count > size_ - pos_) {
        pos_ = size_;
        return false;
    }
    pos_ += static_cast<std::size_t>(count);
    return true;
}

bool readWavFileHeader(ByteReader& in, WavFileLayout& out) {
    std::uint8_t head[12];
    if (in.read(head, 12) != 12 || !tagIs(head, "RIFF")) return false;
    std::uint8_t chunk[8];
    if (in.read(chunk, 8) != 8 || !tagIs(chunk, "fmt ")) return false;
    std::uint32_t formatLength = getLittle32(chunk + 4);
    if (formatLength < formatBodyUsed) return false;
    std::uint8_t body[formatBodyUsed];
    if (in.read(body, formatBodyUsed) != formatBodyUsed || !in.skip(formatLength - formatBodyUsed)) return false;
    out.format = formatOf(body);
    for (;;) {
        if (in.read(chunk, 8) != 8) return false;
        std::uint32_t length = getLittle32(chunk + 4);
        if (tagIs(chunk, "data")) {
            out.dataLength = length;
            return true;
        }
        if (!in.skip(static_cast<std::uint64_t>(length) + (length & 1))) return false;
    }
}

bool parseWavImage(const std::uint8_t* image, std::size_t size, WavImage& out) {
    if (!image || size < 20 || !tagIs(image, "RIFF") || !tagIs(image + 12, "fmt ")) return false;
    std::uint64_t formatLength = getLittle32(image + 16);
    if (formatLength < formatBodyUsed || 20 + formatLength > size) return false;
    WavFormat format = formatOf(image + 20);
    std::uint64_t pos = 20 + formatLength;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = image + pos;
        std::uint64_t length = getLittle32(chunk + 4);
        if (tagIs(chunk, "data")) {
            std::uint64_t inside = std::min<std::uint64_t>(length, size - (pos + 8));
            out.format = format;
            out.samples = chunk + 8;
            out.dataLength = static_cast<std::uint32_t>(inside);
            out.totalLength = static_cast<std::size_t>(pos + 8 + inside);
            return true;
        }
        pos += 8 + length + (length & 1);
    }
    return false;
}


}  // namespace formats
