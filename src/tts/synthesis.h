// Synthesis and sound of one text: the front end's phoneme lines go to the
// synthesizer library one by one, and the samples it gives back go to the output
// file or, in chunks of half a second, to the WAV player while synthesis goes on. On
// the device, synthesis ends where the utterance is stopped (audio::wavStoppedSince).
#pragma once

#include <cstdio>
#include <string>

namespace tts {

// Samples of 16 bits gathered before a chunk is played: half a second.
constexpr std::size_t chunkBytes = 16000;
// The shortest chunk played; a shorter end is padded with silence.
constexpr std::size_t shortestChunkBytes = 256;

// `file` null: speak on the sound device. True when every line was accepted and
// every write succeeded. A blank text makes no synthesizer call. When the library
// says its voice can no longer be read, `voiceLost` (when given) gets its reason.
bool synthesizeText(const std::string& text, double pitchFactor, double durationFactor, std::FILE* file,
                    std::string* voiceLost = nullptr);

}  // namespace tts
