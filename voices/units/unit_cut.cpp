#include "unit_cut.h"

#include <algorithm>
#include <cmath>

#include "sample_conversion.h"

namespace unitbuilder {

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr int kFadeIn = 22;        // 2 ms where a unit starts at its phoneme's first sample
constexpr int kFadeOut = 55;       // 5 ms at every end
constexpr int kFadeOutHead = 220;  // 20 ms where a lone vowel is shortened

// The voice leaves about 40 ms of silence before a voiceless stop at 170 words a
// minute, and the stop's event starts at the burst: that silence is the closure.
constexpr double kClosureSeconds = 0.040;
constexpr int kReferenceRate = 170;

bool isPause(const std::string& name) { return name.empty() || name[0] == '_' || name == "END"; }

void fadeIn(std::vector<double>& s, int length) {
    length = std::min<int>(length, static_cast<int>(s.size()));
    for (int i = 0; i < length; ++i) s[i] *= 0.5 - 0.5 * std::cos(kPi * i / length);
}

void fadeOut(std::vector<double>& s, int length) {
    length = std::min<int>(length, static_cast<int>(s.size()));
    const std::size_t n = s.size();
    for (int i = 0; i < length; ++i) s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / length);
}

// Takes about `excess` samples out of the middle of [from, to), a steady voiced
// sound, by joining it to itself a whole number of pitch periods later (the lag of
// best likeness near `excess`) with a short cross-fade; later events move back.
void shorten(Rendering& r, long from, long to, long excess) {
    constexpr long kWindow = 256, kFade = 64, kLongestPeriod = 400;
    std::vector<std::int16_t>& x = r.samples;
    const long middle = from + (to - from - excess) / 2;
    if (excess <= kLongestPeriod || middle - kFade < from || middle + excess + kWindow > to) return;
    long lag = excess;
    double best = -1e300;
    for (long l = excess - kLongestPeriod / 2; l <= excess + kLongestPeriod / 2; ++l) {
        if (middle + l + kWindow > to) break;
        double c = 0;
        for (long k = 0; k < kWindow; ++k) c += static_cast<double>(x[middle + k]) * x[middle + l + k];
        if (c > best) {
            best = c;
            lag = l;
        }
    }
    for (long k = 0; k < kFade; ++k) {
        const double w = (k + 0.5) / kFade;
        const long at = middle - kFade + k;
        x[at] = static_cast<std::int16_t>(std::lround(x[at] * (1 - w) + x[at + lag] * w));
    }
    x.erase(x.begin() + middle, x.begin() + middle + lag);
    for (PhonemeEvent& e : r.events)
        e.sample = e.sample >= middle + lag ? e.sample - lag : std::min(e.sample, middle);
}

// The synthesizer stops a syllable without a fade where it shortens it: an
// unstressed one loses its last `cut` samples (down to `keep`), and one before a
// final s or a glide is played to 70 or 60 %. Where it stops mid-vowel, a loud
// sample against the silence at the start of the next unit clicks. Each pitch
// period of the voice ends quietly (its formants have rung down before the next
// glottal pulse), so the syllable is ended up to one period early and started up
// to one period later after silence, in the way that puts these stops into quiet
// ends of periods: above all the plain unstressed one, the commonest. A lone vowel
// ("$A"), which the synthesizer never cuts, only stops early before a final s.
void alignCuts(std::vector<double>& s, const Speed& speed, bool cuttable) {
    constexpr long kPeriod = 120;  // a little more than one period at 11025 Hz
    constexpr long kSpan = 3;      // the last samples before a stop
    struct Stop {
        double factor;
        bool whole;     // stressed: not cut before the factor applies
        double weight;  // how much it matters
    };
    static const std::vector<Stop> syllable = {
        {1.0, false, 1.0}, {0.7, false, 0.5}, {0.7, true, 0.5}, {0.6, false, 0.3}, {0.6, true, 0.3}};
    static const std::vector<Stop> vowel = {{0.7, true, 1.0}};
    const std::vector<Stop>& stops = cuttable ? syllable : vowel;
    const long n = static_cast<long>(s.size());
    auto kept = [&](long length, bool whole) {
        if (whole) return length;
        const long k = length - speed.cut;
        return k >= speed.keep ? k : std::min<long>(length, speed.keep);
    };
    long bestPad = 0, bestTrim = 0;
    double best = 1e300;
    for (long pad = 0; pad < kPeriod; ++pad) {
        for (long trim = 0; trim < kPeriod && trim < n - kSpan; ++trim) {
            const long length = n + pad - trim;
            double level = 1e-3 * (2 * pad + trim);  // among equal ends, the least change
            for (const Stop& stop : stops) {
                const long end = static_cast<long>(kept(length, stop.whole) * stop.factor);
                if (end >= length) continue;  // the natural, faded end
                double loudest = 0;
                for (long j = std::max(end - kSpan, 0L); j < end; ++j)
                    if (j >= pad) loudest = std::max(loudest, std::fabs(s[j - pad]));
                level += stop.weight * loudest;
            }
            if (level < best) {
                best = level;
                bestPad = pad;
                bestTrim = trim;
            }
        }
    }
    s.resize(n - bestTrim);
    s.insert(s.begin(), bestPad, 0.0);
}

double rms(const std::vector<double>& s, long from, long length) {
    double e = 0;
    for (long i = from; i < from + length; ++i) e += s[i] * s[i];
    return std::sqrt(e / length);
}

// A tail unit ("$OW", "$AY") is played straight after a syllable stopped inside the
// same vowel ("$SO" of começou at 60 %). Cut at an arbitrary point of a pitch period
// and at the level the voice had near the end of its utterance, it started with a
// step and a dip of 6 to 10 dB that broke the diphthong in two. So it starts at the
// quietest point within one period of `from`, where a period of the vowel before
// also ends quietly, and its level is raised toward the vowel's loudest (at most
// 6 dB, never past the vowel's peak), the raise fading out toward the glide so
// that the glide keeps its own fall.
void startTailInsideVowel(std::vector<double>& s, long from) {
    constexpr long kPeriod = 111;  // about one period of the voice's flat 100 Hz
    constexpr long kSpan = 3;
    const long n = static_cast<long>(s.size());
    long start = from;
    double quiet = 1e300;
    for (long o = from; o < from + kPeriod && o + kSpan < n; ++o) {
        double loud = 0;
        for (long j = o; j < o + kSpan; ++j) loud = std::max(loud, std::fabs(s[j]));
        if (loud < quiet) {
            quiet = loud;
            start = o;
        }
    }
    double vowel = 0, vowelPeak = 0;
    for (long o = 0; o + kPeriod <= from; o += kPeriod / 4) vowel = std::max(vowel, rms(s, o, kPeriod));
    for (long i = 0; i < from; ++i) vowelPeak = std::max(vowelPeak, std::fabs(s[i]));
    s.erase(s.begin(), s.begin() + start);
    const long length = static_cast<long>(s.size());
    if (length <= kPeriod) return;
    double tailPeak = 0;
    for (double v : s) tailPeak = std::max(tailPeak, std::fabs(v));
    const double here = rms(s, 0, kPeriod);
    // Never above the vowel's own peak: the database's one gain is set by its peaks.
    double raise = here > 0 ? std::clamp(vowel / here, 1.0, 2.0) : 1.0;
    if (tailPeak * raise > vowelPeak) raise = std::max(1.0, vowelPeak / tailPeak);
    for (long i = 0; i < length; ++i) {
        const double g = raise + (1.0 - raise) * static_cast<double>(i) / length;
        s[i] *= g;   // the database gain clips, if anything reaches it
    }
}

std::string spoken(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

// The phonemes said, with where each starts and where the next event (the next
// phoneme or a pause) starts.
struct Said {
    std::vector<std::string> names;
    std::vector<long> start, next;
};

Said phonemesSaid(const Rendering& rendering) {
    Said said;
    const auto& events = rendering.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (isPause(events[i].name)) continue;
        said.names.push_back(events[i].name);
        said.start.push_back(events[i].sample);
        long following = static_cast<long>(rendering.samples.size());
        for (std::size_t j = i + 1; j < events.size(); ++j) {
            if (events[j].sample > events[i].sample || j + 1 == events.size()) {
                following = events[j].sample;
                break;
            }
        }
        said.next.push_back(following);
    }
    return said;
}

}  // namespace

int closureSamples(const Speed& speed) {
    return static_cast<int>(std::lround(kClosureSeconds * kReferenceRate / speed.wordsPerMinute * kUnitRate));
}

bool cutUnit(const Rendering& input, const UnitPlan& plan, const Speed& speed, std::vector<double>& out,
             std::string& error) {
    Rendering rendering = input;
    Said said = phonemesSaid(rendering);
    if (said.names != plan.expected) {
        error = "the voice said [" + spoken(said.names) + "] for [[" + plan.phonemes + "]], not [" +
                spoken(plan.expected) + "]";
        return false;
    }
    // Onsets held longer than inside a word are shortened, the last first so that
    // the positions of the earlier ones stay valid.
    for (std::size_t i = plan.expected.size(); i-- > 0;) {
        if (i >= plan.longest.size() || plan.longest[i] <= 0) continue;
        const long limit = std::lround(plan.longest[i] * kReferenceRate / speed.wordsPerMinute * kEngineRate);
        const long length = said.next[i] - said.start[i];
        if (length > limit) shorten(rendering, said.start[i], said.next[i], length - limit);
    }
    said = phonemesSaid(rendering);

    const std::vector<double> halved = voicebuilder::halveRate(rendering.samples);
    const long from = said.start[plan.first] / 2;
    const long to = std::min<long>(said.next[plan.last] / 2, static_cast<long>(halved.size()));
    if (to <= from) {
        error = "the kept phonemes of [[" + plan.phonemes + "]] are empty";
        return false;
    }
    out.assign(halved.begin() + from, halved.begin() + to);

    const long keep = speed.keep;
    int fadeInLength = kFadeIn, fadeOutLength = kFadeOut;
    switch (plan.shape) {
        case Shape::Whole:
            break;
        case Shape::Head: {
            const long length = std::max<long>(static_cast<long>(out.size()) - speed.cut / 2, keep);
            if (length < static_cast<long>(out.size())) {
                out.resize(length);
                fadeOutLength = kFadeOutHead;
            }
            break;
        }
        case Shape::Tail: {
            // A closing consonant: its first part, at most half of the unit.
            if (plan.coda) {
                // A closing stop's event is its burst; the closure's silence before
                // it, still the vowel's to the voice, belongs to the consonant here.
                long consonantStart = said.start[plan.coda] / 2 - from;
                double peak = 0;
                for (double v : out) peak = std::max(peak, std::fabs(v));
                while (consonantStart > 0 && std::fabs(out[consonantStart - 1]) < 0.02 * peak) --consonantStart;
                const long consonant = static_cast<long>(out.size()) - consonantStart;
                if (consonantStart > 0 && consonant > keep / 2) out.resize(consonantStart + keep / 2);
            }
            if (static_cast<long>(out.size()) > keep) {
                startTailInsideVowel(out, static_cast<long>(out.size()) - keep);
                fadeInLength = kFadeIn;
            }
            break;
        }
        case Shape::Short:
            if (static_cast<long>(out.size()) > keep) out.resize(keep);
            break;
    }
    fadeIn(out, fadeInLength);
    if (plan.closure) out.insert(out.begin(), closureSamples(speed), 0.0);
    if (plan.shape == Shape::Whole || plan.shape == Shape::Head) alignCuts(out, speed, plan.shape == Shape::Whole);
    fadeOut(out, fadeOutLength);
    return true;
}

}  // namespace unitbuilder
