#include "carrier.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "phoneme_names.h"
#include "resample.h"
#include "zero_runs.h"
#include "unit_render.h"

namespace mbrolavoice {

namespace {

struct Sound {
    const char* mnemonic;
    bool vowelLike;
};

// Stops and affricates: the engine starts them at the burst and leaves their closure
// to the phoneme before; the cut gives it back to them.
bool isStop(const std::string& name) {
    static const char* const stops[] = {"p", "b", "t", "d", "k", "g", "tx", "dj"};
    for (const char* s : stops)
        if (name == s) return true;
    return false;
}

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
// The closure given to a stop said at the start of an utterance, where the recording
// has none to show.
constexpr std::size_t kInitialClosure = kVoiceRate * 40 / 1000;

double rmsAt(const std::vector<float>& s, long centre) {
    constexpr long kHalf = kVoiceRate * 5 / 2000;
    double e = 0;
    long n = 0;
    for (long i = std::max(0L, centre - kHalf); i < std::min<long>(static_cast<long>(s.size()), centre + kHalf); ++i, ++n)
        e += static_cast<double>(s[i]) * s[i];
    return n ? std::sqrt(e / n) : 0;
}

// Where the closure before a burst begins: going back from the burst, the first place
// as loud as a quarter of the phoneme before. The burst itself when there is no quiet
// stretch; never more than 70 % into the phoneme before.
long closureOnset(const std::vector<float>& s, long before, long burst) {
    double loudest = 0;
    for (long i = before; i < burst; i += 16) loudest = std::max(loudest, rmsAt(s, i));
    const long half = kVoiceRate * 5 / 2000;
    const long limit = before + (burst - before) * 3 / 10;
    long at = burst - half;
    while (at > limit && rmsAt(s, at) < 0.25 * loudest) at -= 16;
    return at >= burst - half ? burst : std::min(burst, at + half);
}

// The engine's mnemonics of two letters that two of ours written together could make,
// besides those of our own table.
const char* const kOtherMnemonics[] = {"ts", "dz"};

// The phonemes that end a word: inside one the engine says them as another sound (the
// final "r" as a tap, the final "s" as "z" or "s"), so a word ends after them.
bool endsAWord(const Phoneme& p) { return p.name == "r2" || p.name == "s2"; }

// The carrier is one word: between two words the engine puts a gap of digital
// silence, which would stay inside the diphone as a dropout. Where two mnemonics
// written together would read as another one ("t" and "S" as "tS"), the mark of an
// unstressed syllable keeps them apart without a gap.
std::string joined(const std::string& a, const std::string& b) {
    std::vector<std::string> names(std::begin(kOtherMnemonics), std::end(kOtherMnemonics));
    for (const auto& entry : sounds()) names.push_back(entry.second.mnemonic);
    for (const std::string& m : names)
        for (std::size_t k = 1; k < m.size(); ++k)
            if (a.size() >= k && a.compare(a.size() - k, k, m, 0, k) == 0 && b.compare(0, m.size() - k, m, k) == 0)
                return a + "%" + b;
    return a + b;
}

// Whether the engine's name for a phoneme it said is that of `p`: a final "s" is said
// as "z" before a voiced sound, as it is in speech.
bool saidAs(const std::string& said, const Phoneme& p) {
    return said == p.mnemonic || (p.name == "s2" && (said == "z" || said == "s"));
}

// Takes out of the recording every gap of digital silence inside voiced sound that a
// word boundary of the carrier put there (not a stop's closure), moving the events
// after it, so the cut runs around it.
void removeWordGaps(unitbuilder::Rendering& r);

// Whether the phoneme the engine starts next after `at` is a stop: the engine starts
// a stop at its burst, so silence just before is the stop's closure, not a dropout
// (a voiced stop after a nasal, an "l" or an "r" opens its closure with a little).
bool inClosure(const unitbuilder::Rendering& r, long at) {
    for (const unitbuilder::PhonemeEvent& e : r.events)
        if (e.sample > at && !e.name.empty()) {
            for (const auto& entry : sounds())
                if (entry.second.mnemonic == e.name) return isStop(entry.first);
            return false;
        }
    return false;
}

// False, with `error` saying where, when the recording of `text` falls to digital
// silence inside voiced sound at a run starting in [from, to) (engine samples).
bool noDropout(const std::string& text, const unitbuilder::Rendering& r, long from, long to, std::string& error) {
    ZeroRun gap;
    do gap = zeroRunInVoice(r.samples.data(), static_cast<long>(r.samples.size()), unitbuilder::kEngineRate, 32768.0,
                            gap.start < 0 ? from : gap.start + gap.length, to);
    while (gap.start >= 0 && inClosure(r, gap.start));
    if (gap.start < 0) return true;
    auto ms = [](long samples) { return std::to_string(samples * 1000 / unitbuilder::kEngineRate); };
    error = "[[" + text + "]] falls to digital silence for " + ms(gap.length) + " ms inside voiced sound, " +
            ms(gap.start) + " ms in";
    return false;
}

void removeWordGaps(unitbuilder::Rendering& r) {
    for (ZeroRun gap; (gap = zeroRunInVoice(r.samples.data(), static_cast<long>(r.samples.size()), unitbuilder::kEngineRate,
                                            32768.0, gap.start < 0 ? 0 : gap.start)).start >= 0;) {
        if (inClosure(r, gap.start)) {
            gap.start += gap.length;
            continue;
        }
        r.samples.erase(r.samples.begin() + gap.start, r.samples.begin() + gap.start + gap.length);
        for (unitbuilder::PhonemeEvent& e : r.events)
            if (e.sample > gap.start) e.sample = std::max(gap.start, e.sample - gap.length);
    }
}

}  // namespace

bool checkCarrier(const std::string& text, std::string& error) {
    unitbuilder::Rendering r;
    return unitbuilder::renderPhonemes(text, unitbuilder::Voice{}, r, error) &&
           noDropout(text, r, 0, static_cast<long>(r.samples.size()), error);
}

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
    const std::string before = left.vowelLike ? "p'at" : "p'a";
    const std::string after = right.vowelLike ? "ta" : "a";
    // A vowel of the pair takes a secondary stress: said as long and as full as it is
    // said alone, as a diphone's vowel is heard in a stressed or an unstressed syllable.
    // The reduced "a" is an unstressed vowel by nature: stressed, it comes out another.
    auto said = [](const Phoneme& p) { return p.vowelLike && p.name != "a2" ? "," + p.mnemonic : p.mnemonic; };
    // Beside a silence the phoneme is said as a word of its own, as long as it is said
    // alone; the gap the engine puts between the words lies outside the half that is
    // cut (the cut is checked for it all the same).
    if (leftSilent) {
        // At the start of an utterance; the stress moves to the carrier's end.
        c.text = right.mnemonic + (right.vowelLike ? " t'a" : " 'a");
        c.firstIndex = -1;
    } else if (rightSilent) {
        c.text = (left.vowelLike ? "p'a t " : "p'a ") + left.mnemonic;
        c.firstIndex = left.vowelLike ? 3 : 2;
    } else {
        // A phoneme that ends a word is followed by the next word, or ends the carrier
        // when it is the second of the pair: the end of an utterance holds no gap.
        const std::string pair = endsAWord(left) ? joined(before, said(left)) + " " + said(right)
                                                 : joined(joined(before, said(left)), said(right));
        c.text = endsAWord(right) ? pair : joined(pair, after);
        c.firstIndex = left.vowelLike ? 3 : 2;
    }
    return c;
}

bool cutDiphone(const Phoneme& left, const Phoneme& right, CutDiphone& out, std::string& error) {
    out = {};
    Carrier c = carrierFor(left, right);
    if (c.text.empty()) {
        out.samples.assign(2 * kSilenceHalf + 2 * kContext, 0.0f);
        out.boundary = kSilenceHalf;
        return true;
    }
    unitbuilder::Rendering r;
    if (!unitbuilder::renderPhonemes(c.text, unitbuilder::Voice{}, r, error)) return false;
    if (c.text.find(' ') != std::string::npos) removeWordGaps(r);
    // The phonemes spoken, with where each starts and where the next thing starts.
    // Between an "i" and a vowel the engine puts a glide of its own (";"), the tail of
    // the "i": it stays with the phoneme before, so the vowel after is cut at its own
    // middle.
    struct Span {
        std::string name;
        long start, end;
    };
    std::vector<Span> spans;
    auto glide = [](const unitbuilder::PhonemeEvent& e) { return e.name == ";"; };
    for (std::size_t i = 0; i + 1 < r.events.size(); ++i) {
        if (r.events[i].name.empty() || r.events[i].name == "END" || glide(r.events[i])) continue;
        std::size_t next = i + 1;
        while (next + 1 < r.events.size() && glide(r.events[next])) ++next;
        spans.push_back({r.events[i].name, r.events[i].sample, r.events[next].sample});
    }
    const int second = c.firstIndex + 1;
    if (static_cast<int>(spans.size()) <= (c.secondIsSilence ? c.firstIndex : second)) {
        error = "the engine said fewer phonemes than asked for in [[" + c.text + "]]";
        return false;
    }
    // The cut must fall on the pair asked for, not on a sound the engine put in.
    const Phoneme& first = c.firstIndex < 0 ? right : left;
    if (!saidAs(spans[std::max(0, c.firstIndex)].name, first) ||
        (c.firstIndex >= 0 && !c.secondIsSilence && !saidAs(spans[second].name, right))) {
        error = "the engine said other phonemes than asked for in [[" + c.text + "]]";
        return false;
    }
    const std::vector<float> voice = resample(r.samples, unitbuilder::kEngineRate, kVoiceRate);
    const long length = static_cast<long>(voice.size());
    for (Span& s : spans) {
        s.start = std::min(length, std::lround(s.start * static_cast<double>(kVoiceRate) / unitbuilder::kEngineRate));
        s.end = std::min(length, std::lround(s.end * static_cast<double>(kVoiceRate) / unitbuilder::kEngineRate));
    }
    // A stop's closure moves from the phoneme before into the stop.
    auto giveClosure = [&](int k) {
        if (k >= 1 && k < static_cast<int>(spans.size())) {
            long onset = closureOnset(voice, spans[k - 1].start, spans[k].start);
            spans[k - 1].end = spans[k].start = onset;
        }
    };
    if (c.firstIndex >= 0 && isStop(left.name)) giveClosure(c.firstIndex);
    if (!c.secondIsSilence && isStop(right.name)) giveClosure(c.firstIndex + 1);
    auto middle = [](const Span& s) { return (s.start + s.end) / 2; };
    // The carrier's samples from..to; silence where that reaches past either end. False
    // when the recording falls to digital silence inside voiced sound there.
    auto take = [&](long from, long to) {
        auto engineSample = [](long i) { return std::lround(i * static_cast<double>(unitbuilder::kEngineRate) / kVoiceRate); };
        if (!noDropout(c.text, r, engineSample(from), engineSample(to), error)) return false;
        for (long i = from; i < to; ++i) out.samples.push_back(i >= 0 && i < length ? voice[static_cast<std::size_t>(i)] : 0.0f);
        return true;
    };
    const long context = static_cast<long>(kContext);
    if (c.firstIndex < 0) {
        // "_" then the phoneme: silence, (a closure,) then the phoneme's first half.
        out.samples.assign(kContext + kSilenceHalf, 0.0f);
        out.boundary = kSilenceHalf;
        const Span& b = spans[0];
        long closure = isStop(right.name) ? static_cast<long>(kInitialClosure) : 0;
        long half = (closure + b.end - b.start) / 2;
        out.samples.resize(out.samples.size() + std::min(closure, half), 0.0f);
        if (half > closure) {
            if (!take(b.start, b.start + half - closure + context)) return false;
        } else out.samples.resize(out.samples.size() + kContext, 0.0f);
        return true;
    }
    const Span& a = spans[c.firstIndex];
    if (c.secondIsSilence) {
        if (!take(middle(a) - context, a.end)) return false;
        out.boundary = static_cast<std::size_t>(a.end - middle(a));
        out.samples.resize(out.samples.size() + kSilenceHalf + kContext, 0.0f);
        return true;
    }
    const Span& b = spans[second];
    if (!take(middle(a) - context, std::max(middle(a), middle(b)) + context)) return false;
    out.boundary = static_cast<std::size_t>(std::max(0L, b.start - middle(a)));
    if (out.samples.size() <= 2 * kContext) error = "the diphone came out empty";
    return out.samples.size() > 2 * kContext;
}

}  // namespace mbrolavoice
