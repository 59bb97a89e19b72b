// KALIMO_AUDIO=file:PATH: everything played goes into one WAV file, in the order
// and at the times it sounded. The first sound fixes the file's format; later
// sounds of another format are converted to it. A pause between sounds becomes
// silence; sounds that overlap (a tone over speech) follow each other instead of
// being mixed. The header is brought up to date after every write, so the file is
// complete whenever the program ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wave_out.h"

namespace platform::audio {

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
};

// The process's one file sink for `path` (a new path closes the old file).
std::shared_ptr<WavFileSink> fileSinkFor(const std::string& path);
void closeFileSink();

// PCM of one format in another (channels mixed or copied, rate by linear
// interpolation, 8-bit unsigned or 16-bit signed).
std::vector<std::uint8_t> convertPcm(const std::uint8_t* bytes, std::size_t count, const WaveFormat& from,
                                     const WaveFormat& to);

}  // namespace platform::audio
