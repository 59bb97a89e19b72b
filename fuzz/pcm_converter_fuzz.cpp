// The PCM converter on any samples between any two of its formats: it stays inside
// the frames it is given, gives one output frame per whole output period, and pieces
// come out as the whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/pcm_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static constexpr std::uint32_t rates[] = {8000, 11025, 16000, 22050, 44100, 48000};
    const formats::WavFormat from{rates[data[0] % 6], static_cast<std::uint16_t>(data[1] & 1 ? 16 : 8),
                                  static_cast<std::uint16_t>(data[1] & 2 ? 2 : 1)};
    const formats::WavFormat to{rates[data[2] % 6], static_cast<std::uint16_t>(data[3] & 1 ? 16 : 8),
                                static_cast<std::uint16_t>(data[3] & 2 ? 2 : 1)};
    const std::size_t piece = 1 + data[3] % 97;
    data += 4, size -= 4;
    formats::PcmConverter whole(from, to), pieces(from, to);
    std::vector<std::uint8_t> a, b;
    whole.feed(data, size, a);
    whole.finish(a);
    // Pieces of whole frames, as the file sink feeds them.
    const std::size_t frame = from.channels * (from.bitsPerSample / 8u), step = piece * frame;
    for (std::size_t at = 0; at < size; at += step) pieces.feed(data + at, std::min(step, size - at), b);
    pieces.finish(b);
    const std::size_t frames = size / frame;
    const std::size_t expected = static_cast<std::size_t>(static_cast<std::uint64_t>(frames) * to.samplesPerSecond /
                                                          from.samplesPerSecond);
    if (a != b || a.size() != expected * to.channels * (to.bitsPerSample / 8u)) __builtin_trap();
    return 0;
}
