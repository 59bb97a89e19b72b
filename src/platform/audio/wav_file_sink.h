// KALIMO_AUDIO=file:PATH: everything played goes into one WAV file, in the order
// and at the times it sounded. The first sound fixes the file's format; later
// sounds of another format are converted to it, each as one stream. A pause between
// sounds becomes silence; sounds that overlap (a tone over speech) follow each other
// instead of being mixed. The header is brought up to date after every write, so the
// file is whole whenever the program ends (a converted sound's last millisecond or two
// comes with the next sound or the end).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wave_out.h"

namespace platform::audio {

// PCM of one format in another, as a stream that may come in pieces: channels mixed
// or copied, 8-bit unsigned or 16-bit signed, and the rate by windowed-sinc
// interpolation, which passes the band both rates carry and stops its images (a
// straight line between samples leaves them audible). At another rate the output lags
// the input by the filter's reach, a millisecond or two, until finish().
class PcmConverter {
public:
    PcmConverter(const WaveFormat& from, const WaveFormat& to);
    // Converts whole frames of `bytes`; what is ready is appended to `out`.
    void feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);
    // The rest, the input's last frame standing in for what would have followed: in
    // all, one output frame for each whole output period the input lasted.
    void finish(std::vector<std::uint8_t>& out);
    const WaveFormat& from() const { return from_; }

private:
    void emit(std::uint64_t upTo, std::vector<std::uint8_t>& out);

    WaveFormat from_, to_;
    int reach_ = 0;                 // input frames on each side of an output frame
    std::vector<float> table_;      // the filter, kPhases + 1 rows of 2 * reach_ taps
    std::vector<float> frames_;     // input in the output's channels, from frame base_ on
    std::uint64_t base_ = 0, received_ = 0, made_ = 0;
    std::vector<float> first_, last_;   // the input's first and latest frame
};

class WavFileSink {
public:
    explicit WavFileSink(std::string path);
    ~WavFileSink();
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    const std::string& path() const { return path_; }
    // `total` bytes that sounded from `startUs` on, taken cyclically from the
    // `count` bytes at `bytes` (a looping block sounds its data again and again).
    void write(std::uint64_t startUs, const WaveFormat& format, const std::uint8_t* bytes, std::size_t count,
               std::uint64_t total);
    void close();

private:
    void append(const std::uint8_t* bytes, std::size_t count);
    void updateHeader();

    std::string path_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool started_ = false;
    WaveFormat format_;
    std::uint64_t originUs_ = 0;
    std::uint64_t frames_ = 0;
    // A sound of another format than the file's, converted as it comes, and where its
    // next block would begin if the sound goes on.
    std::unique_ptr<PcmConverter> converting_;
    std::uint64_t convertingUntilUs_ = 0;
    void finishConverting();
};

// The process's one file sink for `path` (a new path closes the old file).
std::shared_ptr<WavFileSink> fileSinkFor(const std::string& path);
void closeFileSink();

}  // namespace platform::audio
