// libFuzzer target: the RIFF WAV readers (file and image) and the speech cutter on
// arbitrary bytes. Any read outside the input is an error the sanitizers report.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/cut_speech.h"
#include "formats/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input in a buffer of exactly its size, so the sanitizer sees every overrun.
    std::vector<std::uint8_t> bytes(data, data + size);

    formats::WavImage image;
    if (formats::parseWavImage(bytes.data(), bytes.size(), image)) {
        if (image.samples < bytes.data() || image.samples + image.dataLength > bytes.data() + bytes.size()) __builtin_trap();
        if (image.totalLength > bytes.size()) __builtin_trap();
        volatile std::uint8_t sink = 0;
        for (std::uint32_t i = 0; i < image.dataLength; i += 97) sink = sink + image.samples[i];

        // The cutter works on a copy of the samples, as the player does.
        std::uint32_t n = std::min<std::uint32_t>(image.dataLength, 65534);
        std::vector<std::uint8_t> block(image.samples, image.samples + n);
        int bits = image.format.bitsPerSample == 16 ? 16 : 8;
        std::uint32_t rate = image.format.samplesPerSecond;
        std::uint32_t cut = audio::cutSpeechBlock(block.data(), n, bits, rate);
        if (cut > n) __builtin_trap();
    }

    formats::MemoryReader reader(bytes.data(), bytes.size());
    formats::WavFileLayout layout;
    if (formats::readWavFileHeader(reader, layout)) {
        std::uint8_t piece[4096];
        std::uint32_t left = layout.dataLength;
        while (left > 0) {
            std::size_t got = reader.read(piece, std::min<std::uint32_t>(left, sizeof piece));
            if (got == 0) break;
            left -= static_cast<std::uint32_t>(got);
        }
    }

    // Raw bytes through the cutter at both rate families.
    if (size >= 2) {
        std::vector<std::uint8_t> raw(bytes.begin() + 1, bytes.end());
        std::uint32_t rate = (data[0] & 1) ? 11025 : 16000;
        int bits = (data[0] & 2) ? 16 : 8;
        std::uint32_t cut = audio::cutSpeechBlock(raw.data(), static_cast<std::uint32_t>(raw.size()), bits, rate);
        if (cut > raw.size()) __builtin_trap();
    }
    return 0;
}
