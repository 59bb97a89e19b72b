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

#include "formats/pcm_converter.h"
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
    // A sound of another format than the file's, converted as it comes, and where its
    // next block would begin if the sound goes on.
    std::unique_ptr<formats::PcmConverter> converting_;
    WaveFormat convertingFrom_;
    std::uint64_t convertingUntilUs_ = 0;
    void finishConverting();
};

// The process's one file sink for `path` (a new path closes the old file).
std::shared_ptr<WavFileSink> fileSinkFor(const std::string& path);
void closeFileSink();

}  // namespace platform::audio
