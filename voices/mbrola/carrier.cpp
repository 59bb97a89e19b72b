#include "carrier.h"

#include <cmath>
#include <fstream>
#include <map>

#include "phoneme_names.h"
#include "resample.h"
#include "unit_render.h"

namespace mbrolavoice {

namespace {

struct Sound {
    const char* mnemonic;
    bool vowelLike;
};

// Our names and the engine's mnemonics for them. The engine has no nasal glides of
// their own: a short nasal vowel of the same place stands in.
const std::map<std::string, Sound>& sounds() {
    static const std::map<std::string, Sound> table{
        {"a", {"a", true}},     {"a2", {"&", true}},    {"e", {"e", true}},     {"eh", {"E", true}},
        {"i", {"i", true}},     {"o", {"o", true}},     {"oh", {"O", true}},    {"u", {"u", true}},
        {"a@", {"&~", true}},   {"e@", {"e~", true}},   {"i@", {"i~", true}},   {"o@", {"o~", true}},
        {"u@", {"u~", true}},   {"w", {"w", true}},     {"y", {"y", true}},     {"w@", {"u~", true}},
        {"y@", {"i~", true}},   {"p", {"p", false}},    {"b", {"b", false}},    {"t", {"t", false}},
        {"d", {"d", false}},    {"tx", {"tS", false}},  {"dj", {"dZ", false}},  {"k", {"k", false}},
        {"g", {"g", false}},    {"f", {"f", false}},    {"v", {"v", false}},    {"s", {"s", false}},
        {"z", {"z", false}},    {"x", {"S", false}},    {"j", {"Z", false}},    {"m", {"m", false}},
        {"n", {"n", false}},    {"nh", {"n^", false}},  {"l", {"l", false}},    {"lh", {"l^", false}},
        {"r", {"r", false}},    {"rr", {"x", false}},   {"r2", {"r-", false}},  {"s2", {"s#", false}},
        {"_", {"", false}},
    };
    return table;
}

// Silence on the side of a diphone that belongs to "_": half of a short pause.
constexpr std::size_t kSilenceHalf = kVoiceRate * 30 / 1000;

}  // namespace

bool readPhonemeSet(const std::string& path, std::vector<Phoneme>& out, std::string& error) {
    out.clear();
    if (!std::ifstream(path)) {
        error = path + ": cannot be read";
        return false;
    }
    bool silence = false;
    for (const std::string& name : readPhonemeNames(path)) {
        auto found = sounds().find(name);
        if (found == sounds().end()) {
            error = path + ": the speech engine has no sound for the phoneme \"" + name + "\"";
            return false;
        }
        silence = silence || name == "_";
        out.push_back({name, found->second.mnemonic, found->second.vowelLike});
    }
    if (!silence) {
        error = path + ": the list has no silence \"_\"";
        return false;
    }
    return true;
}

Carrier carrierFor(const Phoneme& left, const Phoneme& right) {
    Carrier c;
    const bool leftSilent = left.name == "_", rightSilent = right.name == "_";
    c.secondIsSilence = rightSilent;
    if (leftSilent && rightSilent) return c;
    std::string before = left.vowelLike ? "p'a t " : "p'a ";
    std::string after = right.vowelLike ? " t a" : " a";
    if (leftSilent) {
        // At the start of an utterance; the stress moves to the carrier's end.
        c.text = right.mnemonic + (right.vowelLike ? " t'a" : " 'a");
        c.firstIndex = -1;
    } else if (rightSilent) {
        c.text = before + left.mnemonic;
        c.firstIndex = left.vowelLike ? 3 : 2;
    } else {
        c.text = before + left.mnemonic + " " + right.mnemonic + after;
        c.firstIndex = left.vowelLike ? 3 : 2;
    }
    return c;
}

bool cutDiphone(const Phoneme& left, const Phoneme& right, CutDiphone& out, std::string& error) {
    out = {};
    Carrier c = carrierFor(left, right);
    if (c.text.empty()) {
        out.samples.assign(2 * kSilenceHalf, 0.0f);
        out.boundary = kSilenceHalf;
        return true;
    }
    unitbuilder::Rendering r;
    if (!unitbuilder::renderPhonemes(c.text, unitbuilder::Voice{}, r, error)) return false;
    // The phonemes spoken, with where each starts and where the next thing starts.
    struct Span {
        long start, end;
    };
    std::vector<Span> spans;
    for (std::size_t i = 0; i + 1 < r.events.size(); ++i)
        if (!r.events[i].name.empty() && r.events[i].name != "END")
            spans.push_back({r.events[i].sample, r.events[i + 1].sample});
    const int second = c.firstIndex + 1;
    if (static_cast<int>(spans.size()) <= (c.secondIsSilence ? c.firstIndex : second)) {
        error = "the engine said fewer phonemes than asked for in [[" + c.text + "]]";
        return false;
    }
    std::vector<float> voice;
    if (!resample(r.samples, unitbuilder::kEngineRate, kVoiceRate, voice, error)) return false;
    auto at = [&](double engineSample) {
        return std::min(voice.size(), static_cast<std::size_t>(std::lround(engineSample * kVoiceRate / unitbuilder::kEngineRate)));
    };
    auto middle = [&](const Span& s) { return at((s.start + s.end) / 2.0); };
    std::size_t from, to;
    if (c.firstIndex < 0) {
        from = at(spans[0].start);
        to = middle(spans[0]);
        out.samples.assign(kSilenceHalf, 0.0f);
        out.boundary = kSilenceHalf;
        out.samples.insert(out.samples.end(), voice.begin() + from, voice.begin() + to);
        return true;
    }
    from = middle(spans[c.firstIndex]);
    if (c.secondIsSilence) {
        to = at(spans[c.firstIndex].end);
        out.samples.assign(voice.begin() + from, voice.begin() + to);
        out.boundary = out.samples.size();
        out.samples.resize(out.samples.size() + kSilenceHalf, 0.0f);
        return true;
    }
    to = middle(spans[second]);
    out.samples.assign(voice.begin() + from, voice.begin() + std::max(from, to));
    out.boundary = at(spans[second].start) - std::min(from, at(spans[second].start));
    return !out.samples.empty() || (error = "the diphone came out empty", false);
}

}  // namespace mbrolavoice
