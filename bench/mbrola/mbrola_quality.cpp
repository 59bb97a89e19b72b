// Quality of the diphone synthesizer with a voice, measured on the sound it makes:
//
//   mbrola_quality VOICE PHONEMES_FILE [LINES.pho [TEXT]]
//
// - pitch: on glides and contours over every vowel, and on the phoneme lines given,
//   the share of voiced 10 ms frames whose autocorrelation pitch is within 3 % of the
//   target contour (linear between targets within a stretch of speech, held outside);
// - durations: each vowel at 50..400 ms between two silences, the length of its sound
//   against the line's duration, in pitch periods;
// - joins: at every diphone join of the lines, the largest sample step there (within a
//   period of it) against the largest inside the phonemes around them as spoken (the
//   strict figure: it also counts a vowel whose loudest pulse lies at its middle, where
//   the diphones are cut), and against the largest in the recordings of the phoneme
//   joined (a jump the join itself adds); with a TEXT file, the strict figure is also
//   taken on the source voice's own unbroken speech of it, at the same pitch, at each
//   phoneme's middle: speech with no join at all, to read ours against;
// - every diphone: every pair of the phoneme set spoken without error and not silent.
// Prints one line per figure; exit status 0 whatever the figures (a benchmark reports).
#include <kalimo_mbrola.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../voices/mbrola/phoneme_names.h"
#include "measure.h"
#include "pho_line.h"
#include "voice_database.h"
#ifdef KALIMO_SOURCE_VOICE
#include "unit_render.h"
#endif

namespace {

constexpr int kRate = 16000;

struct Line {
    kmbrola::Phone phone;
    double start = 0, end = 0;  // samples
};

std::vector<Line> parseLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string s, error;
    double t = 0;
    while (std::getline(in, s)) {
        Line l;
        if (kmbrola::readPhoLine(s, l.phone, error) != kmbrola::LineKind::Phone) continue;
        l.start = t;
        t += l.phone.durationMs * kRate / 1000;
        l.end = t;
        lines.push_back(l);
    }
    return lines;
}

std::vector<std::int16_t> speak(const std::string& text) {
    reset_MBR();
    write_MBR(text.c_str());
    flush_MBR();
    std::vector<std::int16_t> out;
    short buffer[4096];
    int n;
    while ((n = read_MBR(buffer, 4096)) > 0) out.insert(out.end(), buffer, buffer + n);
    return out;
}

// The pitch the lines ask for at sample t; 0 where none is asked (silence, no target).
double targetAt(const std::vector<Line>& lines, double t) {
    struct T {
        double time, hz;
        int stretch;
    };
    std::vector<T> targets;
    int stretch = 0, here = -1;
    for (const Line& l : lines) {
        bool pause = l.phone.name == "_";
        if (pause) ++stretch;
        if (t >= l.start && t < l.end) here = pause ? -1 : stretch;
        if (!pause)
            for (const auto& x : l.phone.targets)
                targets.push_back({l.start + (l.end - l.start) * x.position / 100, x.hertz, stretch});
        if (pause) ++stretch;
    }
    if (here < 0) return 0;
    const T *before = nullptr, *after = nullptr;
    for (const T& x : targets)
        if (x.stretch == here) {
            if (x.time <= t) before = &x;
            if (x.time > t && !after) after = &x;
        }
    if (before && after) return before->hz + (after->hz - before->hz) * (t - before->time) / (after->time - before->time);
    return before ? before->hz : after ? after->hz : 0;
}

// The strict join figure's two steps: the largest within `half` of `join`, and the
// largest elsewhere in [from, to).
struct Steps {
    int at = 0, around = 0;
};
Steps stepsAround(const std::vector<std::int16_t>& s, std::size_t from, std::size_t join, std::size_t to,
                  std::size_t half) {
    return {measure::largestStep(s, join - half, join + half),
            std::max(measure::largestStep(s, from, join - half), measure::largestStep(s, join + half, to))};
}

struct Tally {
    long frames = 0, close = 0;
};

bool details = std::getenv("MBROLA_QUALITY_DETAILS") != nullptr;

void pitchOf(const std::string& text, Tally& tally) {
    auto lines = parseLines(text);
    auto s = speak(text);
    for (std::size_t c = 320; c + 320 < s.size(); c += 160) {
        double want = targetAt(lines, static_cast<double>(c));
        double got = measure::pitchAt(s, c, kRate);
        if (want <= 0 || got <= 0) continue;
        ++tally.frames;
        if (std::fabs(got - want) <= 0.03 * want) {
            ++tally.close;
        } else if (details) {
            for (const Line& l : lines)
                if (c >= l.start && c < l.end)
                    std::printf("  pitch off at %.3f s in %s: %.1f Hz, wanted %.1f\n", c / double(kRate),
                                l.phone.name.c_str(), got, want);
        }
    }
}

bool isVowel(const std::string& n) { return std::string("aeiou").find(n[0]) != std::string::npos; }

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The strict join figure on the source voice's own speech of `textPath`, said whole at
// the pitch the diphones were recorded at: at every phoneme's middle, as if a join
// were there.
void sourceVoiceJoins(const char* textPath, double period) {
#ifdef KALIMO_SOURCE_VOICE
    unitbuilder::Rendering r;
    std::string error;
    if (!unitbuilder::renderText(slurp(textPath), unitbuilder::Voice{}, r, error)) {
        std::printf("joins, source voice: %s\n", error.c_str());
        return;
    }
    const auto half = static_cast<std::size_t>(period * unitbuilder::kEngineRate / kRate);
    auto pause = [](const std::string& name) { return name.empty() || name[0] == '_' || name == "END"; };
    int middles = 0, louder = 0;
    double ratioMax = 0;
    for (std::size_t i = 1; i + 2 < r.events.size(); ++i) {
        if (pause(r.events[i].name)) continue;
        const auto from = static_cast<std::size_t>(r.events[i - 1].sample),
                   middle = static_cast<std::size_t>(r.events[i].sample + r.events[i + 1].sample) / 2,
                   to = static_cast<std::size_t>(r.events[i + 2].sample);
        if (middle < from + half || middle + half > to) continue;
        const auto [at, around] = stepsAround(r.samples, from, middle, to, half);
        ++middles;
        louder += at > around;
        if (around > 0) ratioMax = std::max(ratioMax, static_cast<double>(at) / around);
    }
    std::printf("joins, the same strict figure on the source voice's unbroken speech of the text: %d of %d phoneme "
                "middles have a sample step larger than the largest inside the phonemes around them (largest ratio "
                "%.2f)\n",
                louder, middles, ratioMax);
#else
    (void)textPath, (void)period;
    std::printf("joins, source voice: not built in (no voice builder in this build)\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mbrola_quality VOICE PHONEMES_FILE [LINES.pho [TEXT]]\n");
        return 2;
    }
    if (init_MBR(argv[1]) < 0) {
        char e[256];
        lastErrorStr_MBR(e, sizeof e);
        std::fprintf(stderr, "mbrola_quality: %s\n", e);
        return 1;
    }
    kmbrola::Database db;
    std::string error;
    if (!kmbrola::loadDatabaseFile(argv[1], db, error)) return 1;
    const auto names = mbrolavoice::readPhonemeNames(argv[2]);
    std::vector<std::string> vowels;
    for (const auto& n : names)
        if (isVowel(n)) vowels.push_back(n);
    const std::string text = argc > 3 ? slurp(argv[3]) : "";

    // --- pitch ---
    Tally glides, sentences;
    for (const std::string& v : vowels) {
        pitchOf("_ 50\n" + v + " 500 0 90 100 180\n_ 50\n", glides);
        pitchOf("_ 50\n" + v + " 500 0 220 50 150 100 100\n_ 50\n", glides);
        pitchOf("_ 50\nm 80 50 120\n" + v + " 200\nl 80\n" + v + " 200 50 140\n_ 50\n", glides);
    }
    if (!text.empty()) pitchOf(text, sentences);
    std::printf("pitch: %.1f %% of %ld voiced frames of glides and contours within 3 %% of the target\n",
                100.0 * glides.close / std::max(1L, glides.frames), glides.frames);
    if (sentences.frames)
        std::printf("pitch: %.1f %% of %ld voiced frames of the given lines within 3 %% of the target\n",
                    100.0 * sentences.close / sentences.frames, sentences.frames);

    // --- durations ---
    const double period = db.period;
    double worst = 0, sum = 0;
    int count = 0, withinOne = 0;
    for (const std::string& v : vowels)
        for (double d : {50.0, 100.0, 200.0, 400.0}) {
            auto s = speak("_ 200\n" + v + " " + std::to_string(d) + " 50 100\n_ 200\n");
            // Sounding samples: 5 ms windows louder than 5 % of the vowel's middle.
            std::size_t mid = static_cast<std::size_t>((200 + d / 2) * kRate / 1000);
            double threshold = 0.05 * measure::rms(s, mid - 40, mid + 40);
            std::size_t a = mid, b = mid;
            while (a > 40 && measure::rms(s, a - 40, a + 40) > threshold) --a;
            while (b + 40 < s.size() && measure::rms(s, b - 40, b + 40) > threshold) ++b;
            double measured = (b - a) * 1000.0 / kRate;
            double off = std::fabs(measured - d) / (period * 1000 / kRate);
            worst = std::max(worst, off);
            sum += off;
            ++count;
            withinOne += off <= 1;
            if (details) std::printf("  duration of %s: line %.0f ms, voiced %.1f ms\n", v.c_str(), d, measured);
        }
    std::printf("durations: %d of %d vowels within one pitch period of their line (mean %.2f, worst %.2f periods)\n",
                withinOne, count, sum / count, worst);

    // --- joins ---
    if (!text.empty()) {
        auto lines = parseLines(text);
        auto s = speak(text);
        int joins = 0, louder = 0, added = 0;
        double ratioMax = 0, addedMax = 0;
        auto recordedStep = [&db](int diphone, std::size_t from, std::size_t to) {
            const std::int16_t* x = db.diphoneSamples(diphone);
            int step = 0;
            for (std::size_t k = from + 1; k < to; ++k) step = std::max(step, std::abs(x[k] - x[k - 1]));
            return step;
        };
        const std::size_t half = static_cast<std::size_t>(period);
        int silence = db.phonemeIndex("_");
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            int p = db.phonemeIndex(lines[i - 1].phone.name), c = db.phonemeIndex(lines[i].phone.name),
                n = db.phonemeIndex(lines[i + 1].phone.name);
            if (p < 0 || c < 0 || n < 0 || c == silence) continue;
            int left = db.diphoneIndex(p, c), right = db.diphoneIndex(c, n);
            if (left < 0 || right < 0) continue;
            double h1 = db.diphones[left].count - db.diphones[left].boundary, h2 = db.diphones[right].boundary;
            double join = lines[i].start + (lines[i].end - lines[i].start) * h1 / (h1 + h2);
            std::size_t j = static_cast<std::size_t>(join);
            if (j < half || j + half >= s.size()) continue;
            const auto [at, around] = stepsAround(s, static_cast<std::size_t>(lines[i - 1].start), j,
                                                  static_cast<std::size_t>(lines[i + 1].end), half);
            const int recorded = std::max(recordedStep(left, db.diphones[left].boundary, db.diphones[left].count),
                                          recordedStep(right, 0, db.diphones[right].boundary));
            ++joins;
            if (at > around) ++louder;
            if (at > recorded) ++added;
            if (at > recorded && details)
                std::printf("  join in %s-%s-%s at %.3f s: step %d, recorded %d\n", lines[i - 1].phone.name.c_str(),
                            lines[i].phone.name.c_str(), lines[i + 1].phone.name.c_str(), join / kRate, at, recorded);
            if (recorded > 0) addedMax = std::max(addedMax, static_cast<double>(at) / recorded);
            if (at > around && details)
                std::printf("  join in %s-%s-%s at %.3f s: step %d, around %d\n", lines[i - 1].phone.name.c_str(),
                            lines[i].phone.name.c_str(), lines[i + 1].phone.name.c_str(), join / kRate, at, around);
            if (around > 0) ratioMax = std::max(ratioMax, static_cast<double>(at) / around);
        }
        std::printf("joins: %d of %d joins have a sample step larger than the largest inside the phonemes around them "
                    "(largest ratio %.2f)\n",
                    louder, joins, ratioMax);
        std::printf("joins: %d of %d joins have a sample step larger than the largest in the recordings of the phoneme "
                    "joined (largest ratio %.2f)\n",
                    added, joins, addedMax);
    }
    if (argc > 4) sourceVoiceJoins(argv[4], period);

    // --- every diphone ---
    int errors = 0, silent = 0, pairs = 0;
    for (const std::string& a : names)
        for (const std::string& b : names) {
            ++pairs;
            reset_MBR();
            std::string lines = "_ 40\n" + a + " 80 50 110\n" + b + " 80 50 110\n_ 40\n";
            if (write_MBR(lines.c_str()) != 0) {
                ++errors;
                continue;
            }
            flush_MBR();
            std::vector<std::int16_t> s;
            short buffer[4096];
            int n;
            while ((n = read_MBR(buffer, 4096)) > 0) s.insert(s.end(), buffer, buffer + n);
            if (a != "_" && b != "_" && measure::rms(s, 1280, 2560) < 30) ++silent;
        }
    std::printf("diphones: %d pairs, %d refused, %d silent where the two meet\n", pairs, errors, silent);
    close_MBR();
    return 0;
}
