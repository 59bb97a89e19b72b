#include "platform/audio/wav_file_sink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/pcm_converter.h"
#include "formats/riff.h"
#include "formats/codepage.h"

namespace platform::audio {

namespace {
// The data begins right behind the canonical header.
constexpr long headerSize = formats::wavHeaderSize;
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - 64;
formats::WavFormat wavFormat(const WaveFormat& f) { return {f.samplesPerSecond, f.bitsPerSample, f.channels}; }

bool samePcm(const WaveFormat& a, const WaveFormat& b) {
    return a.samplesPerSecond == b.samplesPerSecond && a.channels == b.channels && a.bitsPerSample == b.bitsPerSample;
}

std::mutex sinkMutex;
std::shared_ptr<WavFileSink> sink;
}  // namespace

WavFileSink::WavFileSink(std::string path) : path_(std::move(path)) {}
WavFileSink::~WavFileSink() { close(); }

void WavFileSink::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) {
        finishConverting();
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
    // A sound of another format that goes on where its last block ended stays one
    // stream for the converter (no pause, no seam); anything else ends it first.
    const bool convert = !samePcm(format, format_);
    constexpr std::uint64_t seamUs = 1000;
    const bool goesOn = converting_ && convert && convertingFrom_ == format &&
                        startUs + seamUs >= convertingUntilUs_ && startUs <= convertingUntilUs_ + seamUs;
    if (converting_ && !goesOn) finishConverting();
    // A pause before this sound is silence of the file's format.
    std::uint64_t target = startUs > originUs_ ? (startUs - originUs_) * format_.samplesPerSecond / 1000000 : 0;
    if (target > frames_ && !goesOn) {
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
    if (!convert) {
        for (std::uint64_t i = 0; i < passes && !failed_; ++i) append(bytes, count);
        if (rest) append(bytes, rest);
    } else {
        if (!converting_) converting_ = std::make_unique<formats::PcmConverter>(wavFormat(format), wavFormat(format_));
        convertingFrom_ = format;
        std::vector<std::uint8_t> converted;
        for (std::uint64_t i = 0; i <= passes && !failed_; ++i) {
            converted.clear();
            converting_->feed(bytes, i < passes ? count : rest, converted);
            if (!converted.empty()) append(converted.data(), converted.size());
        }
        convertingUntilUs_ = startUs + (format.bytesPerSecond ? total * 1000000 / format.bytesPerSecond : 0);
    }
    updateHeader();
}

void WavFileSink::finishConverting() {
    if (!converting_) return;
    std::vector<std::uint8_t> tail;
    converting_->finish(tail);
    converting_.reset();
    if (file_ && !failed_ && !tail.empty()) append(tail.data(), tail.size());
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
