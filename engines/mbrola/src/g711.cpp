#include "g711.h"

namespace kmbrola {

namespace {
// The segment (0..7) of a magnitude: the position of its highest bit above the first
// segment's range.
int segmentOf(int magnitude, int firstSegmentTop) {
    int segment = 0;
    for (int top = firstSegmentTop; magnitude > top && segment < 7; top = top * 2 + 1) ++segment;
    return segment;
}
}  // namespace

unsigned char toMuLaw(std::int16_t sample) {
    constexpr int kBias = 0x84, kClip = 32635;
    int sign = sample < 0 ? 0x80 : 0;
    int magnitude = sample < 0 ? -static_cast<int>(sample) : sample;
    if (magnitude > kClip) magnitude = kClip;
    magnitude += kBias;
    int segment = segmentOf(magnitude >> 7, 1);
    int mantissa = (magnitude >> (segment + 3)) & 0x0F;
    return static_cast<unsigned char>(~(sign | segment << 4 | mantissa));
}

unsigned char toALaw(std::int16_t sample) {
    int sign = sample >= 0 ? 0x80 : 0;
    int magnitude = sample < 0 ? -(static_cast<int>(sample) + 1) : sample;  // one's complement for negatives
    magnitude >>= 3;                                                         // 13-bit magnitude
    int segment = segmentOf(magnitude >> 4, 1);
    int mantissa = (magnitude >> (segment < 2 ? 1 : segment)) & 0x0F;
    unsigned char code = static_cast<unsigned char>(segment << 4 | mantissa);
    return static_cast<unsigned char>((sign | code) ^ 0x55);
}

}  // namespace kmbrola
