// kalimo-voicebuilder: makes every recording the talking console plays (character
// names, number and date words, announcements, telephone tones) from the word list,
// into one directory, as 11025 Hz 8-bit mono WAV files.
//
// Each spoken recording is made in its own short-lived process: the speech engine
// carries state from one utterance to the next, and a fresh process per recording
// is what makes every build produce the same bytes whatever the order or the
// number of parallel jobs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "build_tool.h"
#include "process_pool.h"
#include "recording_list.h"
#include "sample_conversion.h"
#include "speech_render.h"
#include "speeds.h"
#include "tones.h"
#include "wav_writer.h"

namespace vb = voicebuilder;

namespace {

// The word player joins number words into one image of at most this many samples.
constexpr std::size_t kMaxSamples = 30000;

struct Options {
    std::string list, out, stamp;
    unsigned jobs = 0;
    unsigned speed = 0;   // 1..5: said at that speed's rate; 0: the letters directory's own
    std::set<std::string> only;
};

// Prints how to call the builder; the exit code of a wrong call.
int usage() {
    std::fprintf(stderr,
                 "usage: kalimo-voicebuilder --list FILE --out DIR [--stamp FILE] [--jobs N] [--speed 1..5] [NAME...]\n"
                 "  makes the recordings of the word list FILE in DIR, said at %d words a minute or,\n"
                 "  with --speed, at that speed's rate; with NAMEs, only those (and no stamp); the\n"
                 "  stamp file is written once everything is made\n",
                 vb::kRecordingWordsPerMinute);
    return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> names;
    if (!vb::parseOptions(argc, argv,
                          {vb::textOption("--list", o.list), vb::textOption("--out", o.out),
                           vb::textOption("--stamp", o.stamp), vb::unsignedOption("--jobs", o.jobs),
                           vb::unsignedOption("--speed", o.speed)},
                          &names))
        return false;
    o.only.insert(names.begin(), names.end());
    return !o.list.empty() && !o.out.empty() && o.speed <= 5;
}

bool makeSamples(const vb::Recording& r, int rate, std::vector<std::uint8_t>& samples, std::string& error) {
    switch (r.source) {
        case vb::Source::Tick:
            samples = vb::softTick();
            return true;
        case vb::Source::DualTone:
            samples = vb::dualTone(r.lowHz, r.highHz);
            return true;
        case vb::Source::Speech: {
            std::vector<std::int16_t> raw;
            if (!vb::renderSpeech(r.text, rate, raw, error)) return false;
            samples = vb::toRecording(vb::halveRate(raw));
            if (samples.empty()) {
                error = "the voice said nothing audible";
                return false;
            }
            return true;
        }
    }
    return false;
}

bool makeRecording(const vb::Recording& r, const Options& o) {
    std::vector<std::uint8_t> samples;
    std::string error;
    const int rate = o.speed ? unitbuilder::kSpeeds[o.speed - 1].wordsPerMinute : vb::kRecordingWordsPerMinute;
    bool ok = makeSamples(r, rate, samples, error);
    if (ok && samples.size() > kMaxSamples) {
        error = std::to_string(samples.size()) + " samples, more than the " + std::to_string(kMaxSamples) +
                " a word may hold; say it shorter";
        ok = false;
    }
    if (ok) ok = vb::writeWavFile(o.out + "/" + r.name + ".wav", samples, error);
    if (!ok) std::fprintf(stderr, "kalimo-voicebuilder: %s (line %d): %s\n", r.name.c_str(), r.line, error.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return usage();
    auto started = std::chrono::steady_clock::now();

    std::vector<vb::Recording> all, chosen;
    std::string error;
    if (!vb::readRecordingList(o.list, all, error)) {
        std::fprintf(stderr, "kalimo-voicebuilder: %s\n", error.c_str());
        return 1;
    }
    for (const vb::Recording& r : all)
        if (o.only.empty() || o.only.count(r.name)) chosen.push_back(r);
    if (chosen.size() != (o.only.empty() ? all.size() : o.only.size())) {
        std::fprintf(stderr, "kalimo-voicebuilder: some names asked for are not in %s\n", o.list.c_str());
        return 1;
    }

    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
        std::fprintf(stderr, "kalimo-voicebuilder: %s: %s\n", o.out.c_str(), ec.message().c_str());
        return 1;
    }
    if (!o.stamp.empty() && o.only.empty()) std::filesystem::remove(o.stamp, ec);

    unsigned jobs = o.jobs ? o.jobs : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    vb::Progress progress("recordings", chosen.size());
    std::size_t failed = 0;
    std::vector<const vb::Recording*> spoken;
    for (const vb::Recording& r : chosen) {
        if (r.source == vb::Source::Speech) {
            spoken.push_back(&r);
            continue;
        }
        if (!makeRecording(r, o)) ++failed;   // computed: no engine, no process
        progress.step(r.name);
    }
    long lost = vb::runInProcesses(
        spoken.size(), jobs, "kalimo-voicebuilder", [&](std::size_t i) { return makeRecording(*spoken[i], o); },
        [&](std::size_t i, bool ok, int signal) {
            if (signal)
                std::fprintf(stderr, "kalimo-voicebuilder: %s (line %d): ended by signal %d\n", spoken[i]->name.c_str(),
                             spoken[i]->line, signal);
            if (!ok) ++failed;
            progress.step(spoken[i]->name);
        });
    if (lost < 0) return 1;

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (failed) {
        std::fprintf(stderr, "kalimo-voicebuilder: %zu of %zu recordings failed\n", failed, chosen.size());
        return 1;
    }
    if (!o.stamp.empty() && o.only.empty()) {
        std::FILE* f = std::fopen(o.stamp.c_str(), "w");
        if (!f || std::fprintf(f, "%zu recordings\n", chosen.size()) < 0 || std::fclose(f) != 0) {
            std::fprintf(stderr, "kalimo-voicebuilder: %s: cannot be written\n", o.stamp.c_str());
            return 1;
        }
    }
    std::printf("kalimo-voicebuilder: %zu recordings in %.2f s (%u jobs) in %s\n", chosen.size(), seconds, jobs,
                o.out.c_str());
    return 0;
}
