// kalimo-unitbuilder: makes the diphone databases DIFONES1..DIFONES5 (one per
// speed, slowest first) that the diphone synthesizer joins speech from, by having
// the pt-br voice of libespeak-ng say every unit on its own and cutting it at the
// phoneme events the voice reports.
//
//   kalimo-unitbuilder --out DIR [--words FILE --rules DIR] [--stamp FILE] [--work DIR] [--jobs N]
//       builds DIR/DIFONESn.IND and .DIF; with a word list, the units its words ask
//       for (translated with the rule files of --rules) join those of the alphabet;
//       the work directory (DIR.work unless given) is emptied first and removed after
//   kalimo-unitbuilder --list [--words FILE --rules DIR]
//       prints every unit with what the voice is asked to say for it
//   kalimo-unitbuilder --probe NAME [--speed N]
//       says one unit and prints the phonemes reported and the cut
//   kalimo-unitbuilder --check FILE --rules DIR --db DIR/DIFONESn [--letters DIR] [--share PERCENT]
//       translates the word list and reports the units its words ask for that the
//       database lacks, with the share of words asking for each
//
// Each unit at each speed is said in its own short-lived process: the engine
// carries state from one utterance to the next, and a fresh process per utterance
// is what makes every build give the same bytes, whatever the order or the number
// of jobs. The children hand their samples back through files in a work directory;
// one loudness is then chosen for all units of all speeds, so that they join
// without jumps and a speed change does not change the volume.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "database.h"
#include "build_tool.h"
#include "process_pool.h"
#include "sample_conversion.h"
#include "diphone/translator.h"
#include "diphone/units.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "speeds.h"
#include "unit_cut.h"
#include "unit_inventory.h"
#include "unit_plan.h"
#include "unit_render.h"

namespace ub = unitbuilder;
namespace vb = voicebuilder;
namespace fs = std::filesystem;

namespace {

// Units are brought to the recordings' loudness and peak ceiling
// (voicebuilder::kLoudnessLevel, kPeakLevel), so that diphone speech and recorded
// words sound equally loud.

struct Options {
    std::string out, stamp, words, rules, work, probe, check, db, letters;
    bool list = false;
    int speed = 3;
    double share = 0.1;  // percent of the words
    unsigned jobs = 0;
};

// Prints how to call the builder; the exit code of a wrong call.
int usage() {
    std::fprintf(stderr,
                 "usage: kalimo-unitbuilder --out DIR [--words FILE --rules DIR] [--stamp FILE] [--work DIR]\n"
                 "                          [--jobs N]\n"
                 "       kalimo-unitbuilder --list [--words FILE --rules DIR]\n"
                 "       kalimo-unitbuilder --probe NAME [--speed N]\n"
                 "       kalimo-unitbuilder --check WORDS --rules DIR --db DIR/NAME [--letters DIR]\n"
                 "                          [--share PERCENT]\n");
    return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
    if (!vb::parseOptions(argc, argv,
                          {vb::textOption("--out", o.out), vb::textOption("--stamp", o.stamp),
                           vb::textOption("--words", o.words), vb::textOption("--rules", o.rules),
                           vb::textOption("--work", o.work), vb::textOption("--probe", o.probe),
                           vb::textOption("--check", o.check), vb::textOption("--db", o.db),
                           vb::textOption("--letters", o.letters), vb::switchOption("--list", o.list),
                           vb::integerOption("--speed", o.speed), vb::realOption("--share", o.share),
                           vb::unsignedOption("--jobs", o.jobs)}))
        return false;
    if (o.speed < 1 || o.speed > 5) return false;
    if (!o.check.empty()) return !o.rules.empty() && !o.db.empty();
    if (!o.words.empty() && o.rules.empty()) return false;
    return o.list || !o.probe.empty() || !o.out.empty();
}

// --- The units to make ----------------------------------------------------------

struct Planned {
    std::string name;
    ub::UnitPlan plan;
};

bool planAll(const Options& o, std::vector<Planned>& out) {
    std::map<std::string, ub::UnitPlan> plans;
    std::string error;
    for (const std::string& name : ub::alphabetUnits()) {
        ub::UnitPlan plan;
        if (!ub::planUnit(name, plan, error)) {
            std::fprintf(stderr, "kalimo-unitbuilder: %s: %s\n", name.c_str(), error.c_str());
            return false;
        }
        plans[name] = plan;
    }
    if (!o.words.empty()) {
        ub::WordListUnits used;
        if (!ub::wordListUnits(o.words, o.rules, used, error)) {
            std::fprintf(stderr, "kalimo-unitbuilder: %s\n", error.c_str());
            return false;
        }
        std::size_t added = 0;
        for (const auto& [name, words] : used.wordsUsing) {
            if (plans.count(name)) continue;
            ub::UnitPlan plan;
            if (!ub::planUnit(name, plan, error)) {
                // The rules asked for something that is no unit: the synthesizer
                // falls back for it, and the rule is what to look at.
                std::fprintf(stderr, "kalimo-unitbuilder: %s (asked for by %ld words of %s): %s\n", name.c_str(), words,
                             o.words.c_str(), error.c_str());
                continue;
            }
            plans[name] = plan;
            ++added;
        }
        std::printf("  %ld words of %s ask for %zu units, %zu beyond the alphabet's\n", used.words, o.words.c_str(),
                    used.wordsUsing.size(), added);
    }
    for (auto& [name, plan] : plans) out.push_back({name, plan});
    return true;
}

// --- Saying and cutting, one process per unit and speed --------------------------

std::string workFile(const std::string& work, std::size_t unit, const ub::Speed& speed) {
    return work + "/" + std::to_string(speed.number) + "-" + std::to_string(unit) + ".f32";
}

bool makeUnit(const Planned& u, const ub::Speed& speed, const std::string& path) {
    ub::Rendering r;
    std::vector<double> samples;
    std::string error;
    ub::Voice voice;
    voice.wordsPerMinute = speed.wordsPerMinute;
    bool ok = ub::renderPhonemes(u.plan.phonemes, voice, r, error) && ub::cutUnit(r, u.plan, speed, samples, error);
    if (ok) {
        std::vector<float> f(samples.begin(), samples.end());
        std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
        outFile.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size() * sizeof(float)));
        ok = static_cast<bool>(outFile);
        if (!ok) error = path + ": cannot be written";
    }
    if (!ok)
        std::fprintf(stderr, "kalimo-unitbuilder: %s (speed %d): %s\n", u.name.c_str(), speed.number, error.c_str());
    return ok;
}

bool readWorkFile(const std::string& path, std::vector<double>& samples) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamsize bytes = in.tellg();
    std::vector<float> f(static_cast<std::size_t>(bytes) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(f.data()), static_cast<std::streamsize>(f.size() * sizeof(float)));
    samples.assign(f.begin(), f.end());
    return static_cast<bool>(in);
}

bool renderAll(const std::vector<Planned>& units, const std::string& work, unsigned jobs) {
    struct Job {
        std::size_t unit;
        const ub::Speed* speed;
    };
    std::vector<Job> all;
    for (const ub::Speed& s : ub::kSpeeds)
        for (std::size_t i = 0; i < units.size(); ++i) all.push_back({i, &s});
    vb::Progress progress("units", all.size());
    std::size_t failed = 0;
    long lost = voicebuilder::runInProcesses(
        all.size(), jobs, "kalimo-unitbuilder",
        [&](std::size_t i) { return makeUnit(units[all[i].unit], *all[i].speed, workFile(work, all[i].unit, *all[i].speed)); },
        [&](std::size_t i, bool ok, int signal) {
            if (signal)
                std::fprintf(stderr, "kalimo-unitbuilder: %s (speed %d): ended by signal %d\n",
                             units[all[i].unit].name.c_str(), all[i].speed->number, signal);
            if (!ok) ++failed;
            progress.step();
        });
    if (lost < 0) return false;
    if (failed) std::fprintf(stderr, "kalimo-unitbuilder: %zu of %zu units failed\n", failed, all.size());
    return failed == 0;
}

int build(const Options& o) {
    auto started = std::chrono::steady_clock::now();
    std::vector<Planned> units;
    if (!planAll(o, units)) return 1;

    std::error_code ec;
    const std::string work = o.work.empty() ? o.out + ".work" : o.work;
    fs::create_directories(o.out, ec);
    if (!ec) fs::remove_all(work, ec);
    if (!ec) fs::create_directories(work, ec);
    if (ec) {
        std::fprintf(stderr, "kalimo-unitbuilder: %s: %s\n", o.out.c_str(), ec.message().c_str());
        return 1;
    }
    if (!o.stamp.empty()) fs::remove(o.stamp, ec);

    const unsigned jobs = o.jobs ? o.jobs : std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::printf("  saying %zu units at %zu speeds (%u jobs)\n", units.size(), std::size(ub::kSpeeds), jobs);
    if (!renderAll(units, work, jobs)) return 1;

    // One gain for everything: syllables (whole units) at the recordings' loudness,
    // unless that would take the loudest sample of any unit past the peak level.
    std::vector<std::vector<std::vector<double>>> samples(std::size(ub::kSpeeds));
    double peak = 0;
    std::vector<double> syllables;
    for (std::size_t s = 0; s < std::size(ub::kSpeeds); ++s) {
        samples[s].resize(units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (!readWorkFile(workFile(work, i, ub::kSpeeds[s]), samples[s][i])) {
                std::fprintf(stderr, "kalimo-unitbuilder: %s (speed %d): the samples went missing\n",
                             units[i].name.c_str(), ub::kSpeeds[s].number);
                return 1;
            }
            for (double v : samples[s][i]) peak = std::max(peak, std::fabs(v));
            if (units[i].plan.shape == ub::Shape::Whole) syllables.push_back(vb::loudestWindow(samples[s][i]));
        }
    }
    std::sort(syllables.begin(), syllables.end());
    const double typical = syllables.empty() ? peak : syllables[syllables.size() / 2];
    if (peak <= 0 || typical <= 0) {
        std::fprintf(stderr, "kalimo-unitbuilder: the voice said nothing audible\n");
        return 1;
    }
    const double gain = std::min(vb::kPeakLevel / peak, vb::kLoudnessLevel / typical);

    std::uintmax_t bytes = 0;
    for (std::size_t s = 0; s < std::size(ub::kSpeeds); ++s) {
        std::vector<ub::Unit> db;
        for (std::size_t i = 0; i < units.size(); ++i) db.push_back({units[i].name, ub::quantise(samples[s][i], gain)});
        const std::string name = "DIFONES" + std::to_string(ub::kSpeeds[s].number);
        std::string error;
        if (!ub::writeDatabase(o.out, name, std::move(db), error)) {
            std::fprintf(stderr, "kalimo-unitbuilder: %s\n", error.c_str());
            return 1;
        }
        bytes += fs::file_size(o.out + "/" + name + ".DIF", ec);
    }
    fs::remove_all(work, ec);

    if (!o.stamp.empty()) {
        std::FILE* f = std::fopen(o.stamp.c_str(), "w");
        if (!f || std::fprintf(f, "%zu units at %zu speeds\n", units.size(), std::size(ub::kSpeeds)) < 0 ||
            std::fclose(f) != 0) {
            std::fprintf(stderr, "kalimo-unitbuilder: %s: cannot be written\n", o.stamp.c_str());
            return 1;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("kalimo-unitbuilder: %zu units x %zu speeds, %.1f MB of samples, in %.2f s, in %s\n", units.size(),
                std::size(ub::kSpeeds), bytes / 1e6, seconds, o.out.c_str());
    return 0;
}

// --- Looking at units ---------------------------------------------------------

const char* shapeName(ub::Shape s) {
    switch (s) {
        case ub::Shape::Whole: return "whole";
        case ub::Shape::Head: return "head";
        case ub::Shape::Tail: return "tail";
        case ub::Shape::Short: return "short";
    }
    return "?";
}

int list(const Options& o) {
    std::vector<Planned> units;
    if (!planAll(o, units)) return 1;
    for (const Planned& u : units) {
        std::string kept;
        for (std::size_t i = u.plan.first; i <= u.plan.last; ++i)
            kept += (kept.empty() ? "" : " ") + u.plan.expected[i];
        std::printf("%-9s [[%s]]\tkeeps %s, %s%s\n", u.name.c_str(), u.plan.phonemes.c_str(), kept.c_str(),
                    shapeName(u.plan.shape), u.plan.closure ? ", closure first" : "");
    }
    std::printf("%zu units\n", units.size());
    return 0;
}

int probe(const Options& o) {
    ub::UnitPlan plan;
    std::string error;
    if (!ub::planUnit(o.probe, plan, error)) {
        std::fprintf(stderr, "kalimo-unitbuilder: %s: %s\n", o.probe.c_str(), error.c_str());
        return 1;
    }
    const ub::Speed& speed = ub::kSpeeds[o.speed - 1];
    ub::Voice voice;
    voice.wordsPerMinute = speed.wordsPerMinute;
    ub::Rendering r;
    std::vector<double> samples;
    if (!ub::renderPhonemes(plan.phonemes, voice, r, error)) {
        std::fprintf(stderr, "kalimo-unitbuilder: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s at speed %d (%d words a minute): [[%s]], %s\n", o.probe.c_str(), speed.number,
                speed.wordsPerMinute, plan.phonemes.c_str(), shapeName(plan.shape));
    for (const ub::PhonemeEvent& e : r.events)
        std::printf("  %-6s at %6ld (%.1f ms)\n", e.name.empty() ? "(end)" : e.name.c_str(), e.sample,
                    e.sample * 1000.0 / ub::kEngineRate);
    if (!ub::cutUnit(r, plan, speed, samples, error)) {
        std::fprintf(stderr, "kalimo-unitbuilder: %s\n", error.c_str());
        return 1;
    }
    std::printf("  unit: %zu samples (%.1f ms) at 11025 Hz\n", samples.size(), samples.size() * 1000.0 / ub::kUnitRate);
    return 0;
}

// --- Coverage of a word list ---------------------------------------------------

int check(const Options& o) {
    std::vector<diphone::IndexRecord> records;
    std::string error;
    if (!ub::readIndex(o.db + ".IND", records, error)) {
        std::fprintf(stderr, "kalimo-unitbuilder: %s\n", error.c_str());
        return 1;
    }
    std::set<std::string> names;
    for (const diphone::IndexRecord& r : records) names.insert(r.name);
    diphone::Translator translator;
    if (!translator.loadRules(platform::corePath(o.rules + "/regras.rgr")) ||
        !translator.loadExceptions(platform::corePath(o.rules + "/portug.exc"))) {
        std::fprintf(stderr, "kalimo-unitbuilder: the rule files of %s cannot be read\n", o.rules.c_str());
        return 1;
    }
    std::map<std::string, bool> letters;
    auto exists = [&](const std::string& name) {
        if (name[0] == '$') return names.count(name) > 0;
        if (o.letters.empty()) return true;
        auto it = letters.find(name);
        if (it == letters.end()) it = letters.emplace(name, fs::exists(o.letters + "/" + name + ".wav")).first;
        return it->second;
    };
    long words = 0, noisy = 0, silent = 0;
    std::map<std::string, long> missing;
    std::set<std::string> asked;
    const bool read = diphone::forEachListedWord(o.check, [&](const std::string& text) {
        ++words;
        const std::string phonetic = translator.translateText(text);
        for (const std::string& n : diphone::unitsNeeded(phonetic)) asked.insert(n);
        const diphone::UnitResolution res = diphone::resolveUnits(phonetic, exists);
        std::set<std::string> lacking(res.missing.begin(), res.missing.end());
        for (const std::string& n : lacking) ++missing[n];
        if (!res.noise.empty()) ++noisy;
        if (!res.silent.empty()) ++silent;
    });
    if (!read) {
        std::fprintf(stderr, "kalimo-unitbuilder: %s: cannot be read\n", o.check.c_str());
        return 1;
    }
    const std::vector<std::pair<long, std::string>> byWords = diphone::rankByWords(missing);
    const double limit = words * o.share / 100.0;
    int over = 0;
    std::printf("%ld words, %zu units asked for, %zu in %s.IND; %zu names not found:\n", words, asked.size(),
                records.size(), o.db.c_str(), byWords.size());
    for (const auto& [c, n] : byWords) {
        const bool tooLong = n[0] == '$' && n.size() > ub::kMaxName;
        const bool flagged = !tooLong && c > limit;
        if (flagged) ++over;
        std::printf("  %-12s %7ld words (%.3f %%)%s%s\n", formats::cp1252ToUtf8(n).c_str(), c, 100.0 * c / words,
                    tooLong ? "  longer than 8: always the fallbacks" : "", flagged ? "  MISSING" : "");
    }
    std::printf("words with a burst of noise: %ld, with a silent unit: %ld\n", noisy, silent);
    std::printf("missing units in more than %.2f %% of the words: %d\n", o.share, over);
    return over ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return usage();
    if (!o.check.empty()) return check(o);
    if (o.list) return list(o);
    if (!o.probe.empty()) return probe(o);
    return build(o);
}
