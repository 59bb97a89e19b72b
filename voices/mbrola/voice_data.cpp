#include "voice_data.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"

namespace mbrolavoice {

namespace {

double rmsAround(const std::vector<float>& s, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    if (from >= to) return 0;
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * s[i];
    return std::sqrt(e / (to - from));
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Below this RMS (16-bit steps) an edge is a closure or a pause: its level says
// nothing about the phoneme, and it is left as it is.
constexpr double kQuietEdge = 200;
constexpr double kPeakTarget = 29000;

}  // namespace

double measurePeriod(const std::vector<float>& s, int rate) {
    const std::size_t shortest = rate / 400, longest = rate / 60;
    if (s.size() < 2 * longest) return 0;
    double best = 0, bestLag = 0;
    double energy = 0;
    for (float v : s) energy += static_cast<double>(v) * v;
    if (energy <= 0) return 0;
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        double c = 0;
        for (std::size_t i = 0; i + lag < s.size(); ++i) c += static_cast<double>(s[i]) * s[i + lag];
        c /= energy * (s.size() - lag) / s.size();
        if (c > best) best = c, bestLag = static_cast<double>(lag);
    }
    return best > 0.5 ? bestLag : 0;
}

namespace {

// Whether the stretch around `at` repeats itself after one period: voiced speech.
bool periodicAt(const std::vector<float>& s, long at, long period) {
    long from = at - period / 2, to = at + period / 2;
    if (from < 0 || to + period > static_cast<long>(s.size())) return false;
    double xy = 0, xx = 0, yy = 0;
    for (long i = from; i < to; ++i) {
        double x = s[i], y = s[i + period];
        xy += x * y, xx += x * x, yy += y * y;
    }
    return xx > 0 && yy > 0 && xy / std::sqrt(xx * yy) > 0.5;
}

// The strongest sample of polarity `sign` within `reach` of `guess` and inside
// [lo, hi), and its value (0, with `guess`, when none is of that polarity): where a
// grain centres on the glottal pulse.
std::pair<long, float> strongestPulse(const std::vector<float>& s, long guess, long lo, long hi, float sign, long reach) {
    long best = guess;
    float bestValue = 0;
    for (long i = std::max(lo, guess - reach); i <= std::min(hi - 1, guess + reach); ++i)
        if (sign * s[static_cast<std::size_t>(i)] > bestValue) bestValue = sign * s[static_cast<std::size_t>(i)], best = i;
    return {best, bestValue};
}

}  // namespace

std::vector<std::uint32_t> placeMarks(const std::vector<float>& s, double period) {
    const std::size_t margin = static_cast<std::size_t>(std::ceil(period)) + 1;
    std::vector<std::uint32_t> marks;
    if (s.size() <= 2 * margin) {
        marks.push_back(static_cast<std::uint32_t>(s.size() / 2));
        return marks;
    }
    const long lo = static_cast<long>(margin), hi = static_cast<long>(s.size() - margin);  // a whole grain fits
    long anchor = lo;
    float peak = 0;
    for (long i = lo; i < hi; ++i)
        if (std::fabs(s[i]) > peak) peak = std::fabs(s[i]), anchor = i;
    const float sign = s[anchor] < 0 ? -1.0f : 1.0f;
    const long p = std::lround(period), reach = std::max(1L, std::lround(period / 4));
    const double quiet = 0.03 * peak;
    // Steps of one period from the loudest pulse. In voiced stretches each mark settles
    // on the strongest sample of the same sign near where it lands, so grains centre on
    // glottal pulses even where the voice fades; in noise and silence it stays put.
    auto walk = [&](long direction) {
        std::vector<std::uint32_t> found;
        double at = static_cast<double>(anchor);
        for (;;) {
            at += static_cast<double>(direction) * period;
            long guess = std::lround(at);
            if (guess < lo || guess >= hi) break;
            if (periodicAt(s, guess, p)) {
                auto [best, value] = strongestPulse(s, guess, lo, hi, sign, reach);
                if (value > quiet) at = static_cast<double>(best);
            }
            found.push_back(static_cast<std::uint32_t>(std::lround(at)));
        }
        return found;
    };
    std::vector<std::uint32_t> back = walk(-1), ahead = walk(1);
    marks.assign(back.rbegin(), back.rend());
    marks.push_back(static_cast<std::uint32_t>(anchor));
    marks.insert(marks.end(), ahead.begin(), ahead.end());
    // Settling may bring two marks together; keep them strictly increasing.
    std::vector<std::uint32_t> increasing;
    for (std::uint32_t m : marks)
        if (increasing.empty() || m > increasing.back()) increasing.push_back(m);
    return increasing;
}

namespace {

// A half of a diphone shorter than a grain has no mark of its own: its speech would come
// from grains centred in the phoneme beside it (an "l" spoken with the pulses of the
// vowel after it). Such a half gets the mark one or more periods before the first (or
// after the last), moved onto the pulse there. A half whose only marks then lie within
// a quarter period of the boundary has only the pulses of the transition, half in the
// other phoneme: where it has room, it gets one more a period further in, kept that far
// from the boundary. The context around the cut keeps the grains whole. `s` holds the
// cut with its context, `marks` count from the diphone proper.
void markShortHalves(const std::vector<float>& s, double period, std::size_t boundary, std::size_t count,
                     std::vector<std::uint32_t>& marks) {
    const long reach = std::max(1L, std::lround(period / 4)), context = static_cast<long>(kContext);
    const long b = static_cast<long>(boundary), n = static_cast<long>(count);
    // Onto the pulse of the polarity of the mark beside it, within [from, to) of the diphone proper.
    auto settle = [&](double at, long from, long to, std::uint32_t beside) {
        const float sign = s[beside + kContext] < 0 ? -1.0f : 1.0f;
        const long guess = std::clamp(std::lround(at), from, to - 1) + context;
        return static_cast<std::uint32_t>(strongestPulse(s, guess, from + context, to + context, sign, reach).first - context);
    };
    // The first half, from 0 to the boundary.
    auto before = [&](double at, long to) {
        if (at < 0 || at >= static_cast<double>(to)) return;
        const std::uint32_t m = settle(at, 0, to, marks.front());
        if (m < marks.front()) marks.insert(marks.begin(), m);
    };
    if (b > 0 && static_cast<long>(marks.front()) >= b) {
        double at = marks.front();
        while (at >= static_cast<double>(b)) at -= period;
        before(at, b);
    }
    if (static_cast<long>(marks.front()) + reach >= b) before(marks.front() - period, b - reach);
    // The second half, from the boundary to the end.
    auto after = [&](double at, long from) {
        if (at < static_cast<double>(from) || at >= static_cast<double>(n)) return;
        const std::uint32_t m = settle(at, from, n, marks.back());
        if (m > marks.back()) marks.push_back(m);
    };
    if (b < n && static_cast<long>(marks.back()) < b) {
        double at = marks.back();
        while (at < static_cast<double>(b)) at += period;
        after(at, b);
    }
    if (static_cast<long>(marks.back()) < b + reach) after(marks.back() + period, b + reach);
}

}  // namespace

bool assembleDatabase(const std::vector<Phoneme>& phonemes, std::vector<CutDiphone>& cuts, kmbrola::Database& db,
                      std::string& error) {
    const std::size_t n = phonemes.size();
    db = kmbrola::Database{};
    db.rate = kVoiceRate;
    for (const Phoneme& p : phonemes) db.phonemes.push_back(p.name);

    // The voice's one period, from the diphones between two vowels.
    std::vector<double> periods;
    for (std::size_t l = 0; l < n; ++l)
        for (std::size_t r = 0; r < n; ++r)
            if (phonemes[l].vowelLike && phonemes[r].vowelLike)
                if (double p = measurePeriod(cuts[l * n + r].samples, kVoiceRate); p > 0) periods.push_back(p);
    db.period = median(periods);
    if (db.period <= 0) {
        error = "no pitch could be measured on the vowels";
        return false;
    }
    if (db.period + 1 > static_cast<double>(kContext)) {
        error = "the voice's period is longer than the context kept around each diphone";
        return false;
    }
    const std::size_t edge = static_cast<std::size_t>(2 * db.period);
    // The diphone proper, without the context on either side: its first few periods and its last.
    auto firstEdge = [edge](const std::vector<float>& s) { return rmsAround(s, kContext, kContext + edge); };
    auto lastEdge = [edge](const std::vector<float>& s) {
        const std::size_t end = s.size() - kContext;
        return rmsAround(s, end > kContext + edge ? end - edge : kContext, end);
    };

    // Each phoneme's level: the median of its edges over every diphone it is in.
    std::vector<std::vector<double>> edges(n);
    for (std::size_t l = 0; l < n; ++l)
        for (std::size_t r = 0; r < n; ++r) {
            const auto& s = cuts[l * n + r].samples;
            double a = firstEdge(s), b = lastEdge(s);
            if (a > kQuietEdge) edges[l].push_back(a);
            if (b > kQuietEdge) edges[r].push_back(b);
        }
    std::vector<double> level(n);
    for (std::size_t i = 0; i < n; ++i) level[i] = median(edges[i]);

    // A gain ramp across each diphone brings both its edges to their phonemes' levels.
    double peak = 0;
    for (std::size_t l = 0; l < n; ++l)
        for (std::size_t r = 0; r < n; ++r) {
            auto& s = cuts[l * n + r].samples;
            double a = firstEdge(s), b = lastEdge(s);
            double ga = a > kQuietEdge && level[l] > 0 ? std::clamp(level[l] / a, 0.25, 4.0) : 1;
            double gb = b > kQuietEdge && level[r] > 0 ? std::clamp(level[r] / b, 0.25, 4.0) : 1;
            const double span = static_cast<double>(s.size() - 2 * kContext);
            for (std::size_t i = 0; i < s.size(); ++i) {
                double f = span > 1 ? std::clamp((static_cast<double>(i) - kContext) / (span - 1), 0.0, 1.0) : 0;
                s[i] = static_cast<float>(s[i] * (ga + (gb - ga) * f));
                if (i >= kContext && i + kContext < s.size()) peak = std::max(peak, static_cast<double>(std::fabs(s[i])));
            }
        }
    const double gain = peak > 0 ? kPeakTarget / peak : 1;

    for (std::size_t l = 0; l < n; ++l)
        for (std::size_t r = 0; r < n; ++r) {
            CutDiphone& c = cuts[l * n + r];
            kmbrola::Diphone d;
            d.left = static_cast<std::uint8_t>(l);
            d.right = static_cast<std::uint8_t>(r);
            d.context = static_cast<std::uint16_t>(kContext);
            d.first = static_cast<std::uint32_t>(db.samples.size() + kContext);
            d.count = static_cast<std::uint32_t>(c.samples.size() - 2 * kContext);
            d.boundary = static_cast<std::uint32_t>(std::min<std::size_t>(c.boundary, d.count));
            for (float& v : c.samples) v = static_cast<float>(v * gain);
            std::vector<std::uint32_t> marks = placeMarks(
                std::vector<float>(c.samples.begin() + kContext, c.samples.end() - kContext), db.period);
            markShortHalves(c.samples, db.period, d.boundary, d.count, marks);
            d.firstMark = static_cast<std::uint32_t>(db.marks.size());
            d.markCount = static_cast<std::uint32_t>(marks.size());
            db.marks.insert(db.marks.end(), marks.begin(), marks.end());
            for (float v : c.samples)
                db.samples.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L)));
            db.diphones.push_back(d);
            std::vector<float>().swap(c.samples);
        }
    db.info = "KALIMO Brazilian Portuguese diphone voice br4, " + std::to_string(n) + " phonemes, " +
              std::to_string(db.diphones.size()) + " diphones, made from the pt-br voice of libespeak-ng at " +
              std::to_string(static_cast<int>(std::lround(kVoiceRate / db.period))) + " Hz";
    if (!db.index()) {
        error = "a phoneme is listed twice";
        return false;
    }
    return true;
}

std::string diphoneList(const kmbrola::Database& db) {
    std::vector<std::string> lines;
    for (const kmbrola::Diphone& d : db.diphones) lines.push_back(db.phonemes[d.left] + "-" + db.phonemes[d.right]);
    std::sort(lines.begin(), lines.end());
    std::string out = "; Diphones of the voice br4, one a line: left phoneme, \"-\", right phoneme.\r\n";
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

bool registryFile(const std::string& voicePath, std::string& out, std::string& error) {
    // The registry reader, like the rest of the program, works in code page 1252. A
    // name the code page cannot write is given by its short name, which opens the same
    // file; that needs the voice to be there already.
    std::string path = formats::utf8ToCp1252(voicePath);
    if (formats::cp1252ToUtf8(path) != voicePath) {
        path = platform::corePath(voicePath);
        if (!platform::fileExists(path)) {
            error = "the voice's path has a name code page 1252 cannot write, and no voice is there to be reached by its "
                    "short name: " + voicePath;
            return false;
        }
    }
    std::string escaped;
    for (char c : path) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    out = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n@=\"" + escaped + "\"\r\n";
    return true;
}

}  // namespace mbrolavoice
