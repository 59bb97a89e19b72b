#include "synthesis.h"

#include <algorithm>
#include <cmath>

namespace kmbrola {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Periods on each side of a diphone join over which the two are cross-faded.
constexpr double kJoinPeriods = 2;
// Segments spoken before the oldest are let go of.
constexpr std::size_t kForgetAfter = 256;
// Next to a phoneme boundary a recording holds its transition (an onset, a burst, a
// decay, the formants moving); that much of each half keeps its recorded speed, and
// the steady part towards the middle of the phoneme takes the stretching...
constexpr double kTransitionMs = 20;
// ...or the squeezing, down to this share of its length; only a still shorter
// phoneme squeezes its transitions too.
constexpr double kLeastSteadyShare = 0.5;

// Where, counted from the boundary, a half of a phoneme recorded over `recorded`
// samples is at `u` samples from that boundary when it is spoken over `spoken`
// samples (all in output samples).
double warpFromBoundary(double u, double spoken, double recorded, double transition) {
    if (spoken <= 0 || recorded <= 0) return 0;
    const double t = std::min(transition, recorded / 2);
    double spokenTransition = t;
    if (spoken < recorded) {
        const double least = t + (recorded - t) * kLeastSteadyShare;
        if (spoken < least) spokenTransition = t * spoken / least;
    }
    if (u <= spokenTransition) return spokenTransition > 0 ? u * t / spokenTransition : t;
    const double steady = spoken - spokenTransition;
    return steady > 0 ? t + (u - spokenTransition) * (recorded - t) / steady : recorded;
}
}  // namespace

Synthesizer::Synthesizer(const Database& db, int outputRate)
    : db_(db), silence_(db.phonemeIndex("_")), pendingRate_(outputRate) {
    startUtterance();
}

void Synthesizer::startUtterance() {
    rate_ = pendingRate_ > 0 ? pendingRate_ : static_cast<int>(db_.rate);
    ratio_ = static_cast<double>(rate_) / db_.rate;
    maxHalf_ = db_.period * ratio_ + 2;
    segments_.clear();
    targets_.clear();
    generated_ = 0;
    anchor_ = -1;
    stretch_ = 0;
    flushed_ = false;
    nextMark_ = 0;
    acc_.clear();
    accStart_ = 0;
}

void Synthesizer::reset() {
    out_.clear();
    outRead_ = 0;
    startUtterance();
}

int Synthesizer::diphoneOf(int left, int right) const {
    return left < 0 || right < 0 ? -1 : db_.diphoneIndex(left, right);
}

int Synthesizer::lastPhoneme() const { return segments_.empty() ? silence_ : segments_.back().phoneme; }

void Synthesizer::settleRight(Segment& s, int right) {
    s.right = right;
    s.rightKnown = true;
    // The handover sits where it sits in the recordings, in proportion: a phoneme
    // recorded with a long first half keeps it at any duration.
    double h1 = s.left >= 0 ? db_.diphones[s.left].count - db_.diphones[s.left].boundary : 0;
    double h2 = s.right >= 0 ? db_.diphones[s.right].boundary : 0;
    if (h1 <= 0) h1 = h2;
    if (h2 <= 0) h2 = h1;
    s.split = h1 + h2 > 0 ? s.start + (s.end - s.start) * h1 / (h1 + h2) : (s.start + s.end) / 2;
}

void Synthesizer::push(int phoneme, double durationMs, const std::vector<PitchTarget>& targets) {
    if (segments_.empty()) startUtterance();
    Segment s{};
    s.phoneme = phoneme;
    s.breaksStretch = phoneme == silence_;
    s.start = segments_.empty() ? 0 : segments_.back().end;
    s.end = s.start + clampDuration(durationMs) * rate_ / 1000.0;
    s.left = diphoneOf(lastPhoneme(), phoneme);
    if (!segments_.empty()) settleRight(segments_.back(), s.left);
    if (s.breaksStretch) ++stretch_;
    s.stretch = stretch_;
    if (s.breaksStretch) ++stretch_;
    if (!s.breaksStretch && !targets.empty()) {
        std::vector<PitchTarget> sorted(targets);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const PitchTarget& a, const PitchTarget& b) { return a.position < b.position; });
        for (const PitchTarget& t : sorted) {
            PitchTarget c = clampTarget(t.position, t.hertz);
            targets_.push_back({s.start + (s.end - s.start) * c.position / 100, c.hertz, s.stretch});
        }
        s.hasTargets = true;
    }
    segments_.push_back(s);
    if (s.hasTargets || s.breaksStretch) anchor_ = static_cast<long>(segments_.size()) - 1;
    generate();
}

void Synthesizer::flush() {
    if (segments_.empty()) return;
    settleRight(segments_.back(), diphoneOf(segments_.back().phoneme, silence_));
    flushed_ = true;
    generate();
    finalize(std::lround(segments_.back().end));
    segments_.clear();  // the next push starts a new utterance
}

bool Synthesizer::ready(std::size_t k) const {
    const Segment& s = segments_[k];
    if (!s.rightKnown) return false;
    return flushed_ || s.breaksStretch || anchor_ > static_cast<long>(k);
}

double Synthesizer::pitchAt(double t, const Segment& s) const {
    auto next = std::upper_bound(targets_.begin(), targets_.end(), t,
                                 [](double time, const Target& x) { return time < x.time; });
    const Target* before = next != targets_.begin() ? &*(next - 1) : nullptr;
    const Target* after = next != targets_.end() ? &*next : nullptr;
    if (!s.breaksStretch) {
        bool b = before && before->stretch == s.stretch, a = after && after->stretch == s.stretch;
        if (b && a) {
            double span = after->time - before->time;
            return span > 0 ? before->hertz + (after->hertz - before->hertz) * (t - before->time) / span : after->hertz;
        }
        if (b) return before->hertz;
        if (a) return after->hertz;
    }
    return before ? before->hertz : db_.rate / db_.period;
}

void Synthesizer::generate() {
    while (generated_ < segments_.size() && ready(generated_)) {
        const Segment& s = segments_[generated_];
        while (nextMark_ < s.end) {
            double f0 = pitchAt(nextMark_, s);
            double period = rate_ / f0;
            placeGrain(nextMark_, s);
            nextMark_ += period;
        }
        ++generated_;
    }
    forgetSpoken();
    // Later grains reach back at most maxHalf_ from the next mark; and nothing lies
    // past the phonemes written so far, so the end of an utterance is exact.
    if (!segments_.empty())
        finalize(std::min(static_cast<long>(std::floor(nextMark_ - maxHalf_)), std::lround(segments_.back().end)));
}

void Synthesizer::forgetSpoken() {
    // A long utterance keeps only what is still to be spoken: the segments not yet
    // generated (and the last one, the left neighbour of the next), and the targets
    // from the last one before the next mark.
    if (generated_ < kForgetAfter) return;
    const std::size_t drop = generated_ - 1;
    segments_.erase(segments_.begin(), segments_.begin() + static_cast<long>(drop));
    generated_ -= drop;
    anchor_ = anchor_ >= static_cast<long>(drop) ? anchor_ - static_cast<long>(drop) : -1;
    auto next = std::upper_bound(targets_.begin(), targets_.end(), nextMark_,
                                 [](double time, const Target& x) { return time < x.time; });
    if (next - targets_.begin() > 1) targets_.erase(targets_.begin(), next - 1);
}

void Synthesizer::placeGrain(double t, const Segment& s) {
    const double period = rate_ / pitchAt(t, s);
    const double zone = kJoinPeriods * db_.period * ratio_;
    const double zl = std::min(zone, s.split - s.start), zr = std::min(zone, s.end - s.split);
    double w;  // share of the right diphone
    if (t < s.split - zl)
        w = 0;
    else if (t >= s.split + zr)
        w = 1;
    else
        w = zl + zr > 0 ? (t - (s.split - zl)) / (zl + zr) : 1;
    const double transition = kTransitionMs * rate_ / 1000;
    if (w < 1 && s.left >= 0) {
        // This phoneme's half of the left diphone: from its boundary to its end.
        const Diphone& d = db_.diphones[s.left];
        double a = d.boundary, b = d.count;
        double x = a + warpFromBoundary(t - s.start, s.split - s.start, (b - a) * ratio_, transition) / ratio_;
        addGrain(s.left, std::clamp(x, a, b), 1 - w, t, period);
    }
    if (w > 0 && s.right >= 0) {
        // The right diphone's first half, from its start to its boundary at this phoneme's end.
        const Diphone& d = db_.diphones[s.right];
        double b = d.boundary;
        double x = b - warpFromBoundary(s.end - t, s.end - s.split, b * ratio_, transition) / ratio_;
        addGrain(s.right, std::clamp(x, 0.0, b), w, t, period);
    }
}

const float* Synthesizer::windowOf(int half) {
    // 0.5 * (1 + cos(pi * j / half)) for j = -(half - 1) .. half - 1, made once per width.
    if (static_cast<std::size_t>(half) >= windows_.size()) windows_.resize(static_cast<std::size_t>(half) + 1);
    std::vector<float>& w = windows_[static_cast<std::size_t>(half)];
    if (w.empty()) {
        w.resize(2 * static_cast<std::size_t>(half) - 1);
        for (int j = -(half - 1); j < half; ++j) w[static_cast<std::size_t>(j + half - 1)] = static_cast<float>(0.5 * (1 + std::cos(kPi * j / half)));
    }
    return w.data();
}

void Synthesizer::addGrain(int diphone, double dbPosition, double gain, double t, double outPeriod) {
    const Diphone& d = db_.diphones[diphone];
    const std::uint32_t* marks = db_.marksOf(d);
    const std::uint32_t* end = marks + d.markCount;
    const std::uint32_t* m = std::lower_bound(marks, end, dbPosition);
    if (m == end || (m != marks && dbPosition - *(m - 1) < *m - dbPosition)) --m;
    const std::int16_t* samples = db_.diphoneSamples(diphone);
    if (ratio_ == 1) {
        // At the database's own rate, grains sit on whole samples and copy them
        // exactly, under a window of a whole number of samples on each side: off the
        // spacing of the marks by at most half a sample, under 1 % of a period at 300 Hz.
        const int half = std::max(2, static_cast<int>(std::lround(std::min(db_.period, outPeriod))));
        const long centre = std::lround(t);
        const long offset = static_cast<long>(*m) - centre;
        const long context = d.context;
        const long lo = std::max({centre - half + 1, accStart_, -context - offset});
        const long hi = std::min(centre + half - 1, static_cast<long>(d.count) + context - 1 - offset);
        if (hi < lo) return;
        if (static_cast<std::size_t>(hi - accStart_ + 1) > acc_.size()) acc_.resize(hi - accStart_ + 1, 0.0f);
        const float* __restrict w = windowOf(half) + (lo - (centre - half + 1));
        const std::int16_t* __restrict from = samples + lo + offset;
        float* __restrict sum = acc_.data() + (lo - accStart_);
        const float g = static_cast<float>(gain);
        for (long i = 0, n = hi - lo + 1; i < n; ++i) sum[i] += g * w[i] * static_cast<float>(from[i]);
        return;
    }
    // Resampling: a Hann window by the cosine recurrence, the diphone read between samples.
    const double half = std::min(db_.period * ratio_, outPeriod);
    long first = static_cast<long>(std::floor(t - half)) + 1;
    long last = static_cast<long>(std::ceil(t + half)) - 1;
    first = std::max(first, std::max(accStart_, 0L));
    if (last < first) return;
    if (static_cast<std::size_t>(last - accStart_ + 1) > acc_.size()) acc_.resize(last - accStart_ + 1, 0.0f);
    const double step = kPi / half;
    const double k = 2 * std::cos(step);
    double j0 = first - t;
    double c1 = std::cos(step * j0), c0 = std::cos(step * (j0 - 1));
    const double base = *m, scale = 1 / ratio_;
    const long context = d.context, limit = static_cast<long>(d.count) + context;
    float* sum = acc_.data() + (first - accStart_);
    for (long n = first; n <= last; ++n) {
        double x = base + (n - t) * scale;
        long i = static_cast<long>(std::floor(x));
        double f = x - i;
        double s0 = i >= -context && i < limit ? samples[i] : 0;
        double s1 = i + 1 >= -context && i + 1 < limit ? samples[i + 1] : 0;
        *sum++ += static_cast<float>(gain * 0.5 * (1 + c1) * (s0 + (s1 - s0) * f));
        double c2 = k * c1 - c0;
        c0 = c1;
        c1 = c2;
    }
}

void Synthesizer::finalize(long upTo) {
    if (upTo <= accStart_) return;
    const std::size_t count = static_cast<std::size_t>(upTo - accStart_);
    const std::size_t made = std::min(count, acc_.size());
    const std::size_t at = out_.size();
    out_.resize(at + count);  // what no grain reached stays silent
    std::int16_t* __restrict out = out_.data() + at;
    const float* __restrict sum = acc_.data();
    const float volume = static_cast<float>(volume_);
    for (std::size_t i = 0; i < made; ++i) {
        // Written so that the compiler can do several at once: no call, no branch.
        const float v = std::max(-32768.0f, std::min(sum[i] * volume, 32767.0f));
        out[i] = static_cast<std::int16_t>(static_cast<int>(v + (v < 0 ? -0.5f : 0.5f)));
    }
    acc_.erase(acc_.begin(), acc_.begin() + static_cast<long>(made));
    accStart_ = upTo;
}

std::size_t Synthesizer::read(std::int16_t* out, std::size_t count) {
    std::size_t n = std::min(count, available());
    std::copy(out_.begin() + outRead_, out_.begin() + outRead_ + n, out);
    outRead_ += n;
    if (outRead_ == out_.size()) {
        out_.clear();
        outRead_ = 0;
    } else if (outRead_ > 65536 && outRead_ * 2 > out_.size()) {
        out_.erase(out_.begin(), out_.begin() + outRead_);
        outRead_ = 0;
    }
    return n;
}

}  // namespace kmbrola
