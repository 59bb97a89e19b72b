#include "platform/audio/wav_file_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/byte_order.h"
#include "formats/riff.h"
#include "platform/codepage.h"

namespace platform::audio {

namespace {
// The data begins right behind the canonical header.
constexpr long headerSize = formats::wavHeaderSize;
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - 64;

float sampleAt(const std::uint8_t* frame, int channel, const WaveFormat& f) {
    if (f.bitsPerSample == 8) return (static_cast<int>(frame[channel]) - 128) / 128.0f;
    const std::uint8_t* p = frame + 2 * channel;
    return static_cast<std::int16_t>(formats::getLittle16(p)) / 32768.0f;
}

void storeSample(std::uint8_t* out, float x, const WaveFormat& f) {
    x = std::clamp(x, -1.0f, 1.0f);
    if (f.bitsPerSample == 8) {
        *out = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(x * 128.0f)) + 128, 0, 255));
    } else {
        int v = std::clamp(static_cast<int>(std::lround(x * 32768.0f)), -32768, 32767);
        formats::putLittle16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
}

bool samePcm(const WaveFormat& a, const WaveFormat& b) {
    return a.samplesPerSecond == b.samplesPerSecond && a.channels == b.channels && a.bitsPerSample == b.bitsPerSample;
}

std::mutex sinkMutex;
std::shared_ptr<WavFileSink> sink;
}  // namespace

std::vector<std::uint8_t> convertPcm(const std::uint8_t* bytes, std::size_t count, const WaveFormat& from,
                                     const WaveFormat& to) {
    if (from.blockAlign == 0 || to.blockAlign == 0 || from.samplesPerSecond == 0 || to.samplesPerSecond == 0)
        return {};
    std::size_t inFrames = count / from.blockAlign;
    if (samePcm(from, to))
        return std::vector<std::uint8_t>(bytes, bytes + inFrames * from.blockAlign);
    std::size_t outFrames =
        static_cast<std::size_t>(static_cast<std::uint64_t>(inFrames) * to.samplesPerSecond / from.samplesPerSecond);
    std::vector<std::uint8_t> out(outFrames * to.blockAlign);
    std::vector<float> a(from.channels), b(from.channels);
    int bytesPerSample = to.bitsPerSample / 8;
    for (std::size_t j = 0; j < outFrames; ++j) {
        double pos = static_cast<double>(j) * from.samplesPerSecond / to.samplesPerSecond;
        std::size_t i = std::min(static_cast<std::size_t>(pos), inFrames - 1);
        std::size_t k = std::min(i + 1, inFrames - 1);
        float frac = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < from.channels; ++c) {
            float s0 = sampleAt(bytes + i * from.blockAlign, c, from);
            float s1 = sampleAt(bytes + k * from.blockAlign, c, from);
            a[c] = s0 + (s1 - s0) * frac;
        }
        for (int c = 0; c < to.channels; ++c) {
            float x;
            if (to.channels == 1 && from.channels > 1) {
                x = 0;
                for (float v : a) x += v;
                x /= static_cast<float>(from.channels);
            } else {
                x = a[std::min<int>(c, from.channels - 1)];
            }
            storeSample(out.data() + j * to.blockAlign + c * bytesPerSample, x, to);
        }
    }
    return out;
}

WavFileSink::WavFileSink(std::string path) : path_(std::move(path)) {}
WavFileSink::~WavFileSink() { close(); }

void WavFileSink::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) {
        updateHeader();
        std::fclose(file_);
        file_ = nullptr;
    }
}

void WavFileSink::updateHeader() {
    std::uint8_t h[headerSize] = {};
    std::uint32_t data = static_cast<std::uint32_t>(frames_ * format_.blockAlign);
    formats::buildWavHeader(h, data, format_.samplesPerSecond, format_.bitsPerSample, format_.channels);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
}

void WavFileSink::append(const std::uint8_t* bytes, std::size_t count) {
    std::size_t room = static_cast<std::size_t>(maxDataBytes - std::min(maxDataBytes, frames_ * format_.blockAlign));
    count = std::min(count, room - room % format_.blockAlign);
    if (count && std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
    frames_ += count / format_.blockAlign;
}

void WavFileSink::write(std::uint64_t startUs, const WaveFormat& format, const std::uint8_t* bytes,
                        std::size_t count, std::uint64_t total) {
    if (format.blockAlign == 0) return;
    count -= count % format.blockAlign;
    if (count == 0 || total == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || (started_ && !file_)) return;
    if (!started_) {
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) {
            std::fprintf(stderr, "KALIMO_AUDIO: %s cannot be written\n", path_.c_str());
            failed_ = true;
            return;
        }
        started_ = true;
        format_ = format;
        originUs_ = startUs;
        std::uint8_t zero[headerSize] = {};
        std::fwrite(zero, 1, sizeof zero, file_);
    }
    // A pause before this sound is silence of the file's format.
    std::uint64_t target = startUs > originUs_ ? (startUs - originUs_) * format_.samplesPerSecond / 1000000 : 0;
    if (target > frames_) {
        std::vector<std::uint8_t> silence(std::min<std::uint64_t>(target - frames_, 65536) * format_.blockAlign,
                                          format_.bitsPerSample == 8 ? 128 : 0);
        while (target > frames_ && !failed_) {
            std::size_t n = std::min<std::uint64_t>(target - frames_, silence.size() / format_.blockAlign);
            std::uint64_t before = frames_;
            append(silence.data(), n * format_.blockAlign);
            if (frames_ == before) break;
        }
    }
    // Whole passes of a looping block, then the part that sounded of the last one.
    // Samples of the file's own format go straight from the block into the file;
    // others are converted, a looping block's data once for all its passes.
    std::uint64_t passes = total / count;
    std::size_t rest = static_cast<std::size_t>(total % count);
    rest -= rest % format.blockAlign;
    if (samePcm(format, format_)) {
        for (std::uint64_t i = 0; i < passes && !failed_; ++i) append(bytes, count);
        if (rest) append(bytes, rest);
    } else {
        std::vector<std::uint8_t> cycle;
        if (passes) cycle = convertPcm(bytes, count, format, format_);
        for (std::uint64_t i = 0; i < passes && !failed_ && !cycle.empty(); ++i) append(cycle.data(), cycle.size());
        std::vector<std::uint8_t> part;
        if (rest) part = convertPcm(bytes, rest, format, format_);
        if (!part.empty()) append(part.data(), part.size());
    }
    updateHeader();
}

std::shared_ptr<WavFileSink> fileSinkFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (!sink || sink->path() != path) {
        if (sink) sink->close();
        sink = std::make_shared<WavFileSink>(path);
    }
    return sink;
}

void closeFileSink() {
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (sink) sink->close();
    sink.reset();
}

}  // namespace platform::audio
