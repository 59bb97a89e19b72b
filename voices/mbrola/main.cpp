// kalimo-mbrolavoice: makes the diphone voice "br4" of the synthesizer library.
//
//   kalimo-mbrolavoice --phonemes FILE --out DIR [--list FILE] [--work DIR] [--jobs N] [--stamp FILE]
//       says every pair of the phoneme list in its carrier, cuts the diphones and
//       writes DIR/br4 and its diphone list (DIR/portug.dfn unless --list names another)
//   kalimo-mbrolavoice --registry VOICE_PATH FILE.reg
//       writes the registry file that points the TTS engine at the voice
//   kalimo-mbrolavoice --check MNEMONICS
//       says engine mnemonics as a carrier is said and fails when the sound falls to
//       digital silence inside voiced speech, as a diphone cut there would be refused
//
// Each carrier is said in its own short-lived process (the speech engine keeps state
// from one utterance to the next), so the voice is the same bytes whatever the
// number of jobs; the children hand their cuts back through the work directory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "carrier.h"
#include "voice_database.h"
#include "process_pool.h"
#include "voice_data.h"
#include "wav_writer.h"

namespace fs = std::filesystem;
using namespace mbrolavoice;

namespace {

constexpr const char* kProgram = "kalimo-mbrolavoice";

int failWith(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
    return 1;
}

std::string workFile(const std::string& work, std::size_t job) { return work + "/" + std::to_string(job) + ".cut"; }

bool saveCut(const std::string& path, const CutDiphone& c) {
    std::ofstream out(path, std::ios::binary);
    std::uint64_t head[2] = {c.boundary, c.samples.size()};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(c.samples.data()), static_cast<std::streamsize>(c.samples.size() * sizeof(float)));
    return static_cast<bool>(out);
}

bool loadCut(const std::string& path, CutDiphone& c) {
    std::ifstream in(path, std::ios::binary);
    std::uint64_t head[2];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] > (1u << 24)) return false;
    c.boundary = head[0];
    c.samples.resize(head[1]);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(c.samples.data()),
                                     static_cast<std::streamsize>(c.samples.size() * sizeof(float))));
}

bool writeText(const std::string& path, const std::string& text, std::string& error) {
    return voicebuilder::writeFileWhole(path, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

int buildVoice(const std::string& phonemeFile, const std::string& outDir, std::string list, std::string work,
               unsigned jobs, const std::string& stamp) {
    std::string error;
    std::vector<Phoneme> phonemes;
    if (!readPhonemeSet(phonemeFile, phonemes, error)) return failWith(error);
    const std::size_t n = phonemes.size(), count = n * n;
    if (work.empty()) work = outDir + "/br4.work";
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!ec) fs::remove_all(work, ec);
    if (!ec) fs::create_directories(work, ec);
    if (ec) return failWith(outDir + ": " + ec.message());
    if (!stamp.empty()) fs::remove(stamp, ec);

    std::printf("  saying %zu diphones of %zu phonemes (%u jobs)\n", count, n, jobs);
    std::size_t done = 0, failed = 0;
    long lost = voicebuilder::runInProcesses(
        count, jobs, kProgram,
        [&](std::size_t job) {
            CutDiphone cut;
            std::string why;
            const Phoneme &l = phonemes[job / n], &r = phonemes[job % n];
            if (!cutDiphone(l, r, cut, why) || !saveCut(workFile(work, job), cut)) {
                std::fprintf(stderr, "%s: %s-%s: %s\n", kProgram, l.name.c_str(), r.name.c_str(),
                             why.empty() ? "cannot be saved" : why.c_str());
                return false;
            }
            return true;
        },
        [&](std::size_t, bool ok, int) {
            failed += !ok;
            if (++done % (count / 10 + 1) == 0 || done == count) std::printf("  %zu of %zu said\n", done, count);
            std::fflush(stdout);
        });
    if (lost < 0 || failed) return failWith(std::to_string(failed) + " diphones could not be made");

    std::vector<CutDiphone> cuts(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!loadCut(workFile(work, i), cuts[i])) return failWith("the cut of a diphone went missing in " + work);
    kmbrola::Database db;
    if (!assembleDatabase(phonemes, cuts, db, error)) return failWith(error);
    const std::string voice = outDir + "/br4";
    if (!voicebuilder::writeFileWhole(voice, kmbrola::serializeDatabase(db), error)) return failWith(error);

    // The list is read back from the written voice, so it names what the file holds.
    kmbrola::Database written;
    if (!kmbrola::loadDatabaseFile(voice.c_str(), written, error)) return failWith(voice + ": " + error);
    if (list.empty()) list = outDir + "/portug.dfn";
    if (!writeText(list, diphoneList(written), error)) return failWith(error);
    fs::remove_all(work, ec);
    std::printf("  %s: %zu diphones, pitch %.1f Hz, %u samples\n", voice.c_str(), written.diphones.size(),
                kVoiceRate / written.period, written.sampleCount);
    if (!stamp.empty() && !writeText(stamp, "br4\n", error)) return failWith(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "--registry") {
        std::string text, error;
        if (!registryFile(a[1], text, error) || !writeText(a[2], text, error)) return failWith(error);
        return 0;
    }
    if (a.size() == 2 && a[0] == "--check") {
        std::string error;
        if (!checkCarrier(a[1], error)) return failWith(error);
        return 0;
    }
    std::string phonemes, out, list, work, stamp;
    unsigned jobs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool value = i + 1 < a.size();
        if (a[i] == "--phonemes" && value)
            phonemes = a[++i];
        else if (a[i] == "--out" && value)
            out = a[++i];
        else if (a[i] == "--list" && value)
            list = a[++i];
        else if (a[i] == "--work" && value)
            work = a[++i];
        else if (a[i] == "--stamp" && value)
            stamp = a[++i];
        else if (a[i] == "--jobs" && value)
            jobs = static_cast<unsigned>(std::strtoul(a[++i].c_str(), nullptr, 10));
        else
            phonemes.clear(), out.clear(), i = a.size();
    }
    if (phonemes.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: %s --phonemes FILE --out DIR [--list FILE] [--work DIR] [--jobs N] [--stamp FILE]\n"
                     "       %s --registry VOICE_PATH FILE.reg\n"
                     "       %s --check MNEMONICS\n",
                     kProgram, kProgram, kProgram);
        return 2;
    }
    if (!jobs) jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    return buildVoice(phonemes, out, list, work, jobs, stamp);
}
