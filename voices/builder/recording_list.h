// The list of recordings to make: which file, and what goes into it. Reads the
// word list (one recording a line, UTF-8) and checks it, so that a typo in a name
// or a directive stops the build instead of leaving a sound silently missing.
#pragma once

#include <string>
#include <vector>

namespace voicebuilder {

enum class Source { Speech, Tick, DualTone };

struct Recording {
    std::string name;      // file name without ".wav", exactly as the program asks for it
    Source source = Source::Speech;
    std::string text;      // what the voice says (Speech), UTF-8, may hold [[phonemes]]
    int lowHz = 0;         // the two tones of a telephone key (DualTone)
    int highHz = 0;
    int line = 0;          // line in the list, for messages
};

// Reads and checks the list. On failure `error` says which line and why.
bool readRecordingList(const std::string& path, std::vector<Recording>& out, std::string& error);

}  // namespace voicebuilder
