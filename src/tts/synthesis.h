// Synthesis and sound of one text: the front end's phoneme lines, made a sentence at
// a time, go to the synthesizer library one by one, and the samples it gives back go
// to the output file or, in chunks of half a second, to the WAV player while
// synthesis goes on. On the device, synthesis ends where the utterance is stopped
// (audio::wavStoppedSince).
#pragma once

#include <cstddef>

namespace tts {

// Samples of 16 bits gathered before a chunk is played: half a second.
constexpr std::size_t chunkBytes = 16000;
// The shortest chunk played; a shorter end is padded with silence.
constexpr std::size_t shortestChunkBytes = 256;
// The most samples one read of the synthesizer delivers.
constexpr int readSamples = 16000;

// The engine's synthesizeText (tts/engine.h) is written in synthesis.cpp.

}  // namespace tts
