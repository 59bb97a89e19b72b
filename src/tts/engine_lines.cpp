#include "tts/engine_lines.h"

#include <iterator>

namespace tts {

namespace {
// The word the tagging opens every sentence with.
const std::string sentenceOpening = "[--]";

bool asksOrExclaims(char c) { return c == '?' || c == '!'; }
}  // namespace

std::size_t sentenceCut(const std::string& text, std::size_t from) {
    for (std::size_t cut = from + 1; cut < text.size(); ++cut) {
        const char mark = text[cut - 1];
        bool ends = false;
        if (mark == '.') {
            ends = text[cut] != '.';
        } else if (asksOrExclaims(mark)) {
            std::size_t next = text.find_first_not_of(' ', cut);
            ends = next == std::string::npos || !asksOrExclaims(text[next]);
        }
        if (ends) return text.find_first_not_of(' ', cut) == std::string::npos ? std::string::npos : cut;
    }
    return std::string::npos;
}

SpeechLines::SpeechLines(FrontEnd& frontEnd, const std::string& text, double pitchFactor, double durationFactor)
    : frontEnd_(frontEnd),
      text_(preprocessText(text, frontEnd.abbreviations)),
      timer_(frontEnd.prosody, frontEnd.lastPhoneme, pitchFactor, durationFactor) {}

bool SpeechLines::next(std::vector<std::string>& lines) {
    lines.clear();
    while (lines.empty() && !finished_) {
        if (at_ == text_.size() && started_) {
            timer_.finish(lines);
            finished_ = true;
        } else {
            timer_.add(sentencePhonemes(), lines);
            started_ = true;
        }
    }
    return !lines.empty();
}

std::vector<std::string> SpeechLines::sentencePhonemes() {
    const std::size_t cut = sentenceCut(text_, at_);
    bool last = cut == std::string::npos;
    std::vector<std::string> tagged = frontEnd_.prosody.tagWords(text_.substr(at_, last ? std::string::npos : cut - at_));
    // A cut where the tagging does not open a sentence (it always should) takes the
    // rest of the text along: the lines stay those of the whole text.
    if (!last && (tagged.size() < 3 || tagged.back() != sentenceOpening)) {
        last = true;
        tagged = frontEnd_.prosody.tagWords(text_.substr(at_));
    }
    at_ = last ? text_.size() : cut;

    // The words before the cut stand in front, so that this sentence's opening pause
    // has its true neighbour and follows its true pattern; their own patterns are not
    // used.
    std::vector<std::string> words = std::move(before_);
    const std::size_t context = words.size();
    before_.clear();
    if (!last) before_.assign(tagged.end() - 3, tagged.end() - 1);
    words.insert(words.end(), std::make_move_iterator(tagged.begin()), std::make_move_iterator(tagged.end()));
    std::vector<std::string> patterns = frontEnd_.prosody.choosePatterns(words);
    patterns.erase(patterns.begin(), patterns.begin() + static_cast<std::ptrdiff_t>(context));
    // The pause that opens the next sentence is chosen there, beside its first word.
    if (!last) patterns.pop_back();
    std::vector<std::string> phonemes = frontEnd_.rules.buildPhonemeList(patterns);
    // The list's closing pause is the text's, not this sentence's.
    if (!last) phonemes.pop_back();
    return phonemes;
}

}  // namespace tts
