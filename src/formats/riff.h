// The RIFF WAV format, the one sound format of the system: reading the header of a
// file or an in-memory image, and the canonical 44-byte header in front of
// generated samples.
//
// As read: the first chunk must be "fmt " (body at least 16 bytes: channels,
// samples per second, bits per sample); further chunks are skipped, odd bodies with
// their pad byte, up to "data". Tags compare without regard to case; the form type
// and the RIFF length are not looked at. Samples are linear PCM, 8-bit unsigned or
// 16-bit signed. Every scan stays inside the bytes that exist.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

constexpr std::size_t wavHeaderSize = 44;

struct WavFormat {
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t channels = 0;
};

// Writes the canonical header (PCM, byte rate and block align from the values).
void buildWavHeader(std::uint8_t* destination, std::uint32_t dataLength, std::uint32_t samplesPerSecond,
                    std::uint16_t bits, std::uint16_t channels);

// Bytes in order, from memory here or from a file (platform/file_reader.h).
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Up to `count` bytes; fewer at the end.
    virtual std::size_t read(void* destination, std::size_t count) = 0;
    // Passes over `count` bytes; false when fewer are left.
    virtual bool skip(std::uint64_t count) = 0;
};

class MemoryReader : public ByteReader {
public:
    MemoryReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    std::size_t read(void* destination, std::size_t count) override;
    bool skip(std::uint64_t count) override;

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct WavFileLayout {
    WavFormat format;
    std::uint32_t dataLength = 0;   // as the "data" chunk states it; the file may hold fewer
};
// Reads up to the first sample byte. False when the file is not RIFF, has no
// "fmt " chunk first, or ends inside a chunk header or body before "data".
bool readWavFileHeader(ByteReader& in, WavFileLayout& out);

struct WavImage {
    WavFormat format;
    const std::uint8_t* samples = nullptr;
    std::uint32_t dataLength = 0;   // the part of the data chunk inside the image
    std::size_t totalLength = 0;    // from the image start to the end of the samples
};
// Finds format and samples inside `size` bytes at `image`. False when it is not a
// WAV in the sense above.
bool parseWavImage(const std::uint8_t* image, std::size_t size, WavImage& out);

}  // namespace formats
