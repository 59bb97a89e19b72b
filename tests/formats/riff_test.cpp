#include "formats/riff.h"

#include "audio/wav_player.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio/wav_bytes.h"

using namespace wavtest;

TEST(BuildWavHeader, WritesTheCanonicalLayout) {
    std::uint8_t h[44];
    std::memset(h, 0xEE, sizeof h);
    formats::buildWavHeader(h, 1000, 16000, 16, 2);
    Wav w;
    w.rate = 16000;
    w.bits = 16;
    w.channels = 2;
    w.statedDataLength = 1000;
    Bytes expected = build(w);
    expected[4] = 0, expected[5] = 0, expected[6] = 0, expected[7] = 0;
    std::uint32_t riff = 1000 + 36;
    for (int i = 0; i < 4; ++i) expected[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    EXPECT_EQ(Bytes(h, h + 44), expected);   // byte rate 64000, block align 4

    formats::buildWavHeader(h, 256, 11025, 8, 1);
    EXPECT_EQ(h[28] | h[29] << 8, 11025);
    EXPECT_EQ(h[32], 1);
    EXPECT_EQ(h[40] | h[41] << 8, 256);
    seed("canonical", Bytes(h, h + 44));
}

namespace {
struct Case {
    const char* name;
    Bytes bytes;
    bool fileOk;
    bool imageOk;
    std::uint32_t fileDataLength = 0;    // as stated
    std::uint32_t imageDataLength = 0;   // inside the image
};

Wav plain(std::size_t n = 300) {
    Wav w;
    w.data = pattern(n);
    return w;
}

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"canonical", build(plain()), true, true, 300, 300});
    {
        Wav w = plain();
        w.riff = "riff";
        w.fmt = "FMT ";
        w.dataTag = "DaTa";
        c.push_back({"lower-case-tags", build(w), true, true, 300, 300});
    }
    {
        Wav w = plain();
        w.chunksBefore = {{"LIST", Bytes{'a', 'b', 'c'}}, {"fact", Bytes(4, 1)}};
        c.push_back({"odd-chunk-padded", build(w), true, true, 300, 300});
    }
    {
        Wav w = plain();
        w.formatLength = 18;   // with the extension size field
        c.push_back({"format-body-18", build(w), true, true, 300, 300});
    }
    c.push_back({"empty-data", build(plain(0)), true, true, 0, 0});
    {
        Wav w = plain();
        w.riff = "RIFX";
        c.push_back({"not-riff", build(w), false, false});
    }
    {
        Wav w = plain();
        w.fmt = "LIST";
        c.push_back({"first-chunk-not-fmt", build(w), false, false});
    }
    {
        Wav w = plain();
        w.formatLength = 14;
        c.push_back({"format-body-short", build(w), false, false});
    }
    {
        Bytes b = build(plain());
        b.resize(30);   // inside the format body
        c.push_back({"ends-in-format-body", b, false, false});
    }
    {
        Bytes b = build(plain());
        b.resize(40);   // inside the data chunk header
        c.push_back({"ends-in-chunk-header", b, false, false});
    }
    {
        Wav w = plain();
        w.chunksBefore = {{"LIST", Bytes(10, 0)}};
        Bytes b = build(w);
        b[40] = 0xF0, b[41] = 0xFF, b[42] = 0xFF, b[43] = 0xFF;   // the LIST chunk claims ~4 GiB
        c.push_back({"chunk-beyond-end", b, false, false});
    }
    {
        Wav w = plain();
        Bytes b = build(w);
        b[16] = 0xFF, b[17] = 0xFF, b[18] = 0xFF, b[19] = 0xFF;   // format body of 4 GiB
        c.push_back({"format-length-4gib", b, false, false});
    }
    {
        Wav w = plain();
        w.statedDataLength = 0xFFFFFFFF;
        c.push_back({"data-length-4gib", build(w), true, true, 0xFFFFFFFF, 300});
    }
    {
        Wav w = plain();
        w.statedDataLength = 1000;
        c.push_back({"data-beyond-end", build(w), true, true, 1000, 300});
    }
    c.push_back({"empty", Bytes{}, false, false});
    c.push_back({"riff-only", Bytes{'R', 'I', 'F', 'F'}, false, false});
    return c;
}
}  // namespace

TEST(RiffParsing, FilesAndImagesFollowTheSameRules) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        seed(c.name, c.bytes);
        formats::MemoryReader reader(c.bytes.data(), c.bytes.size());
        formats::WavFileLayout layout;
        ASSERT_EQ(formats::readWavFileHeader(reader, layout), c.fileOk);
        if (c.fileOk) {
            EXPECT_EQ(layout.dataLength, c.fileDataLength);
            EXPECT_EQ(layout.format.samplesPerSecond, 11025u);
            EXPECT_EQ(layout.format.bitsPerSample, 8);
            EXPECT_EQ(layout.format.channels, 1);
            // The reader stands on the first sample.
            std::uint8_t first = 0;
            if (c.fileDataLength > 0) {
                ASSERT_EQ(reader.read(&first, 1), 1u);
                EXPECT_EQ(first, pattern(1)[0]);
            }
        }
        formats::WavImage image;
        ASSERT_EQ(formats::parseWavImage(c.bytes.data(), c.bytes.size(), image), c.imageOk);
        if (c.imageOk) {
            EXPECT_EQ(image.dataLength, c.imageDataLength);
            EXPECT_EQ(image.totalLength, static_cast<std::size_t>(image.samples - c.bytes.data()) + image.dataLength);
            EXPECT_LE(image.totalLength, c.bytes.size());
            EXPECT_EQ(image.format.samplesPerSecond, 11025u);
        }
    }
}

TEST(RiffParsing, ImageScanStopsAtTheGivenSize) {
    // A data chunk that would lie beyond the size given is not found, even though
    // the memory behind the size holds one.
    Wav w = plain();
    w.chunksBefore = {{"junk", Bytes(64, 0)}};
    Bytes b = build(w);
    formats::WavImage image;
    EXPECT_FALSE(formats::parseWavImage(b.data(), 44 + 64, image));
    EXPECT_TRUE(formats::parseWavImage(b.data(), b.size(), image));
}

TEST(WavPieceSize, LastPieceIsNeverShorterThanTheMinimum) {
    struct Row {
        std::uint32_t length;
        std::vector<std::uint32_t> pieces;
    };
    const Row rows[] = {
        {100, {100}},
        {65534, {65534}},
        {65535, {65278, 257}},
        {65600, {65278, 322}},
        {65789, {65278, 511}},
        {65790, {65534, 256}},
        {70000, {65534, 4466}},
        {131168, {65534, 65278, 356}},
    };
    for (const Row& r : rows) {
        std::vector<std::uint32_t> got;
        for (std::uint32_t f = r.length; f > 0;) {
            std::uint32_t piece = audio::wavPieceSize(f);
            got.push_back(piece);
            f -= piece;
        }
        EXPECT_EQ(got, r.pieces) << r.length;
    }
}
