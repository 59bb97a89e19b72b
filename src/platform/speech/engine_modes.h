// Engine modes: a speech engine seen as a list of modes to pick from, one of which is
// selected onto an audio destination, takes texts, and reports its progress to two
// sinks of the caller (the texts it started and finished, its audio starting and
// stopping). The engine-mode server is written once over this; here the modes are the
// in-process engine's voices, on another host that host's own engines.
//
// Everything is called on the program's thread, and the sinks are called there too,
// inside message dispatch: the engine's thread posts its notices as messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::speech {

struct EngineModeInfo {
    std::string modeId;
    std::string modeName;
    std::string language;
};

class EngineNotifySink {
public:
    virtual ~EngineNotifySink() = default;
    virtual void attribChanged(std::uint32_t attribute) = 0;
    virtual void audioStart() = 0;
    virtual void audioStop() = 0;
    virtual void visual() = 0;
};

class EngineBufNotifySink {
public:
    virtual ~EngineBufNotifySink() = default;
    virtual void textDataDone() = 0;
    virtual void textDataStarted() = 0;
    virtual void bookMark(std::uint32_t mark) = 0;
    virtual void wordPosition(std::uint32_t position) = 0;
};

// Where a selected engine speaks: the sound device, or a WAV file named with set.
class EngineAudio {
public:
    static std::unique_ptr<EngineAudio> multimediaDevice();
    static std::unique_ptr<EngineAudio> file();
    // A file destination's name; 0 when it can be written, else nonzero.
    unsigned set(const std::string& path, unsigned flags);
    // Completes a file destination.
    void flush();

    bool isFile() const { return isFile_; }
    const std::string& path() const { return path_; }

private:
    friend class EngineCentralImpl;
    explicit EngineAudio(bool isFile) : isFile_(isFile) {}
    bool isFile_;
    std::string path_;
    class EngineCentralImpl* central_ = nullptr;
};

class EngineAttributes {
public:
    virtual ~EngineAttributes() = default;
    virtual void speedSet(std::uint32_t wordsPerMinute) = 0;
    virtual void pitchSet(std::uint16_t pitch) = 0;
};

class EngineCentral {
public:
    virtual ~EngineCentral() = default;
    // Queues a text; the sink hears when it starts and when it is done.
    virtual bool textData(const std::string& text, EngineBufNotifySink* sink) = 0;
    // Silences the engine at once and drops what it was given.
    virtual bool audioReset() = 0;
    virtual bool registerSink(EngineNotifySink* sink, std::uint32_t& key) = 0;
    virtual void unregisterSink(std::uint32_t key) = 0;
    virtual EngineAttributes* attributes() = 0;
};

class EngineEnumerator {
public:
    enum class Next { mode, none, failed };
    virtual ~EngineEnumerator() = default;
    virtual void reset() = 0;
    // The next mode; none once the list is exhausted.
    virtual Next next(EngineModeInfo& mode) = 0;
    // Null when the mode cannot be selected onto that audio.
    virtual std::unique_ptr<EngineCentral> select(const std::string& modeId, EngineAudio& audio) = 0;
};

// Null when no engine is installed.
std::unique_ptr<EngineEnumerator> createEngineEnumerator();

}  // namespace platform::speech
