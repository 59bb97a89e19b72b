// libFuzzer target: phoneme lines of any bytes, read line by line and spoken with a
// tiny voice, with every value the reader lets through. The synthesizer must neither
// read outside its voice nor make more sound than the lines' durations allow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pho_line.h"
#include "synthesis.h"
#include "voice_database.h"

namespace {

const kmbrola::Database& tinyVoice() {
    static std::vector<std::uint8_t> bytes;
    static kmbrola::Database db;
    if (bytes.empty()) {
        kmbrola::Database made;
        made.period = 80;
        made.phonemes = {"_", "a", "s"};
        for (std::uint8_t l = 0; l < 3; ++l)
            for (std::uint8_t r = 0; r < 3; ++r) {
                if (l == 2 && r == 2) continue;  // one pair missing, spoken as silence
                kmbrola::Diphone d;
                d.left = l, d.right = r;
                d.first = static_cast<std::uint32_t>(made.samples.size());
                d.count = 300 + 50 * l;
                d.boundary = 150;
                d.firstMark = static_cast<std::uint32_t>(made.marks.size());
                for (std::uint32_t m = 81; m + 81 < d.count; m += 80) made.marks.push_back(m);
                d.markCount = static_cast<std::uint32_t>(made.marks.size()) - d.firstMark;
                for (std::uint32_t i = 0; i < d.count; ++i)
                    made.samples.push_back(static_cast<std::int16_t>((i * 977 + l * 31 + r) % 60000 - 30000));
                made.diphones.push_back(d);
            }
        bytes = kmbrola::serializeDatabase(made);
        std::string error;
        if (!kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error)) __builtin_trap();
    }
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kmbrola::Database& db = tinyVoice();
    // The first byte picks the output rate, so resampled grains are exercised too.
    int rate = size && (data[0] & 1) ? 22050 : 16000;
    kmbrola::Synthesizer synth(db, rate);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double total = 0;
    std::size_t made = 0;
    std::int16_t buffer[512];
    auto drain = [&] {
        while (std::size_t n = synth.read(buffer, 512)) made += n;
    };
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        kmbrola::Phone phone;
        std::string error;
        switch (kmbrola::readPhoLine(line, phone, error)) {
            case kmbrola::LineKind::Phone:
                if (phone.durationMs < 0 || phone.durationMs > kmbrola::kMaxDurationMs) __builtin_trap();
                // Keep each run short: a few seconds of sound at most.
                if (total + phone.durationMs > 3000) break;
                total += phone.durationMs;
                synth.push(db.phonemeIndex(phone.name), phone.durationMs, phone.targets);
                break;
            case kmbrola::LineKind::Flush: synth.flush(); break;
            case kmbrola::LineKind::Malformed:
                if (error.empty()) __builtin_trap();
                break;
            case kmbrola::LineKind::Nothing: break;
        }
        drain();
    }
    synth.flush();
    drain();
    // Each utterance rounds its end to a sample: at most one extra per phoneme.
    if (made > total * rate / 1000 + 1 + size) __builtin_trap();
    return 0;
}
