// The PCM converter on any samples between any two of its formats: it stays inside
// the frames it is given, gives one output frame per whole output period, and pieces
// come out as the whole. With the third bit of the second byte set, the same bytes as
// 16-bit samples also go through the rate converter at exact phases with silence at
// the edges, as the voice builders use it: pieces as the whole again, and one output
// for each output instant within the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/pcm_converter.h"
#include "formats/rate_converter.h"

namespace {

void exactPhases(std::uint32_t fromRate, std::uint32_t toRate, const std::uint8_t* data, std::size_t size,
                 std::size_t piece) {
    constexpr formats::RateFilter filter{formats::RateWindow::Kaiser, 8, 0.9, 12, 0, 0, formats::RateEdges::Zero,
                                         formats::RateLength::CoverInput};
    std::vector<double> in(size / 2);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const std::vector<double> whole = formats::convertRate(in, fromRate, toRate, filter);
    formats::RateConverter<double> pieces(fromRate, toRate, 1, filter);
    std::vector<double> b;
    for (std::size_t at = 0; at < in.size(); at += piece) pieces.feed(in.data() + at, std::min(piece, in.size() - at), b);
    pieces.finish(b);
    const std::uint64_t instants = (static_cast<std::uint64_t>(in.size()) * toRate + fromRate - 1) / fromRate;
    if (whole != b || whole.size() != (fromRate == toRate ? in.size() : instants)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static constexpr std::uint32_t rates[] = {8000, 11025, 16000, 22050, 44100, 48000};
    const formats::WavFormat from{rates[data[0] % 6], static_cast<std::uint16_t>(data[1] & 1 ? 16 : 8),
                                  static_cast<std::uint16_t>(data[1] & 2 ? 2 : 1)};
    const formats::WavFormat to{rates[data[2] % 6], static_cast<std::uint16_t>(data[3] & 1 ? 16 : 8),
                                static_cast<std::uint16_t>(data[3] & 2 ? 2 : 1)};
    const std::size_t piece = 1 + data[3] % 97;
    const bool exact = data[1] & 4;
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
    if (exact) exactPhases(from.samplesPerSecond, to.samplesPerSecond, data, size, piece);
    return 0;
}
