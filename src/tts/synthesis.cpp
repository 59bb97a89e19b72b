#include "tts/synthesis.h"

#include <cstring>
#include <vector>

#include "audio/wav_player.h"
#include "console/pumps.h"
#include "formats/riff.h"
#include "tts/engine.h"
#include "tts/engine_lines.h"
#include "tts/mbrola_binding.h"
#include "tts/text.h"

namespace tts {

namespace {

// An utterance heard after quiet starts with its sound: the silence before the first
// sound (a stop's closure, the edge of the voice's first diphone) is only lag after the
// key or the Enter that asked for it. The last 10 ms before the sound reaches -40 dB
// stay, so that a soft onset is whole.
constexpr std::size_t leadKeptBytes = 2 * engineSampleRate / 100;   // 10 ms
constexpr int audibleLevel = 328;                                    // -40 dB of full scale

// Collects samples and plays them as WAV images of at least half a second.
class ChunkPlayer {
public:
    ChunkPlayer(std::vector<std::uint8_t>& image, bool trimLead) : image_(image), trimming_(trimLead) {}
    void add(const std::uint8_t* bytes, std::size_t n) {
        if (trimming_) {
            skipLead(bytes, n);
            if (n == 0) return;
        }
        append(bytes, n);
    }
    void finish() {
        if (fill_ == 0) return;
        if (fill_ < shortestChunkBytes) {
            std::memset(image_.data() + formats::wavHeaderSize + fill_, 0, shortestChunkBytes - fill_);
            fill_ = shortestChunkBytes;
        }
        play();
    }

private:
    // Passes over the samples before the first audible one, keeping the last 10 ms of
    // them; once it is found, those and the rest go on as they came.
    void skipLead(const std::uint8_t*& bytes, std::size_t& n) {
        std::size_t at = 0;
        for (; at + 1 < n; at += 2) {
            const auto sample = static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
            if (sample >= audibleLevel || sample <= -audibleLevel) break;
        }
        lead_.insert(lead_.end(), bytes, bytes + at);
        if (lead_.size() > leadKeptBytes) lead_.erase(lead_.begin(), lead_.end() - leadKeptBytes);
        bytes += at;
        n -= at;
        if (n < 2) return;
        trimming_ = false;
        if (!lead_.empty()) append(lead_.data(), lead_.size());
    }
    void append(const std::uint8_t* bytes, std::size_t n) {
        // Played when these bytes would bring it to half a second or more, so every
        // chunk but the last holds less than that and the next starts at once.
        if (fill_ > 0 && fill_ + n >= chunkBytes) play();
        std::memcpy(image_.data() + formats::wavHeaderSize + fill_, bytes, n);
        fill_ += n;
    }
    void play() {
        formats::buildWavHeader(image_.data(), static_cast<std::uint32_t>(fill_), engineSampleRate, 16, 1);
        audio::playWavBuffer(image_.data(), formats::wavHeaderSize + fill_);
        fill_ = 0;
    }
    std::vector<std::uint8_t>& image_;
    std::size_t fill_ = 0;
    bool trimming_;
    std::vector<std::uint8_t> lead_;   // the latest samples before the first sound
};

// The WAV player's switches off for engine speech, restored whatever happens.
class PlainPlayback {
public:
    PlainPlayback() : saved_(audio::wavSwitches()) {
        audio::wavSwitches().wavRapid = audio::wavSwitches().wavCutSpeech = false;
    }
    ~PlainPlayback() {
        audio::wavSwitches().wavRapid = saved_.wavRapid;
        audio::wavSwitches().wavCutSpeech = saved_.wavCutSpeech;
    }

private:
    audio::WavSwitches saved_;
};
}  // namespace

bool Engine::synthesizeText(const std::string& text, std::FILE* file, std::string* voiceLost) {
    if (trimText(text).empty()) return true;
    // On the device the utterance ends where it is stopped, however that happens: what
    // is left is neither synthesized nor handed to the player. A file gets all of it.
    std::uint32_t mark = file ? 0 : console::speechStops();
    auto stopped = [&] { return !file && audio::wavStoppedSince(mark); };
    if (stopped()) return true;
    PlainPlayback plain;
    const MbrolaCalls& mbr = library_.mbrola();
    mbr.reset_MBR();
    bool result = true;
    // An error is noted, and the library reset for the next line.
    auto failed = [&] {
        const int code = mbr.lastError_MBR();
        if (voiceLost && voiceLost->empty() && (code == mbrolaNoDatabase || code == mbrolaBadDatabase))
            *voiceLost = library_.mbrolaErrorText();
        mbr.reset_MBR();
        result = false;
    };
    ChunkPlayer player(chunkImage_, !file && audio::wavUtteranceStart());
    std::vector<short>& buffer = readBuffer_;
    // A read that fails counts as no samples; the error it left, as a rejected line.
    auto readSome = [&]() {
        int samples = 0;
        if (!library_.readMbrola(buffer.data(), readSamples, samples) && mbr.lastError_MBR() != 0) failed();
        return static_cast<std::size_t>(samples) * 2;
    };
    // The lines come a sentence at a time, each made once the last was sent: the
    // synthesizer gets them as one stream, and only the text's last line flushes it.
    SpeechLines source(frontEnd_, text, factors_.pitch, factors_.duration);
    std::vector<std::string> lines;
    while (source.next(lines)) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (stopped()) {
                mbr.reset_MBR();
                return result;
            }
            bool last = source.done() && i + 1 == lines.size();
            if (lines[i].empty() && !last) continue;
            mbr.write_MBR((lines[i] + "\r\n").c_str());
            if (mbr.lastError_MBR() != 0) failed();
            if (last) mbr.flush_MBR();
            for (std::size_t n = readSome(); n > 0; n = readSome()) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
                if (file) {
                    if (std::fwrite(bytes, 1, n, file) != n) result = false;
                } else {
                    if (stopped()) break;
                    player.add(bytes, n);
                }
            }
        }
    }
    if (stopped()) {
        mbr.reset_MBR();
        return result;
    }
    if (!file) player.finish();
    return result;
}

}  // namespace tts
