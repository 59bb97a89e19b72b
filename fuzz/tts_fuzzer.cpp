// libFuzzer target: the Portuguese engine's loaders (abbreviations, rules,
// exceptions, prosody, diphone list) on arbitrary files, then the whole front end
// on arbitrary text with whatever was loaded: its lines made a sentence at a time
// must be those of the whole text at once.
// Input: up to six pieces separated by "\n==\n": abbreviations, rules, exceptions,
// prosody, diphone list, text. A loader whose piece is missing reads the first
// piece, so a seed made for one loader feeds them all; the text is the last piece.
// Any read or write outside a buffer is reported by the sanitizers; a table
// holding more than its capacity traps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"
#include "tts/engine_lines.h"

// The loaders' messages have nobody to show them to here.
void platform::showMessage(const std::string&) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);   // exactly its size
    std::vector<std::string> pieces;
    constexpr std::string_view separator = "\n==\n";
    for (std::size_t start = 0;;) {
        std::size_t at = input.find(separator, start);
        pieces.push_back(input.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos || pieces.size() == 6) break;
        start = at + separator.size();
    }
    auto piece = [&](std::size_t i) -> const std::string& { return i < pieces.size() ? pieces[i] : pieces[0]; };

    tts::FrontEnd f;
    f.abbreviations.loadAbbreviationsText(piece(0), "fuzz");
    f.rules.loadRuleText(piece(1));
    f.rules.loadExceptionText(piece(2));
    f.prosody.loadProsodyText(piece(3));
    f.prosody.loadDiphoneListText(piece(4));
    if (f.abbreviations.abbreviationCount() > tts::maxAbbreviations || f.rules.exceptionCount() > tts::maxExceptions ||
        f.prosody.durationTable().size() > tts::maxDurations || f.prosody.keyTable().size() > tts::maxKeys ||
        f.prosody.patternTable().size() > tts::maxPatterns)
        __builtin_trap();

    auto whole = [&] {
        return tts::timePhonemes(
            f.prosody,
            f.rules.buildPhonemeList(f.prosody.choosePatterns(f.prosody.tagWords(tts::preprocessText(pieces.back(), f.abbreviations)))),
            2.0, 0.133);
    };
    std::vector<std::string> lines = whole();
    for (const std::string& line : lines) {
        // Every line is a comment, empty, or starts with a name and a blank.
        if (!line.empty() && line[0] != ';' && line.find(' ') == std::string::npos) __builtin_trap();
    }
    // Both after no phoneme timed before: the tables are this input's alone.
    std::vector<std::string> bySentence, batch;
    tts::SpeechLines source(f, pieces.back(), 2.0, 0.133);
    while (source.next(batch)) bySentence.insert(bySentence.end(), batch.begin(), batch.end());
    if (bySentence != whole()) __builtin_trap();
    return 0;
}
