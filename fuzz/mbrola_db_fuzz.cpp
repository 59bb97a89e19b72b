// libFuzzer target: the voice database loader on any bytes (the checksum is skipped so
// the fuzzer reaches every other check). A database it accepts is then spoken from:
// the synthesis trusts the fields the loader checked, so any read outside the input
// is a hole in the loader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "synthesis.h"
#include "voice_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input in a buffer of exactly its size, so the sanitizer sees every overrun.
    std::vector<std::uint8_t> bytes(data, data + size);
    kmbrola::Database db;
    std::string error;
    if (!kmbrola::parseDatabase(bytes.data(), bytes.size(), db, error, false)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    kmbrola::Synthesizer synth(db, 16000);
    const int n = static_cast<int>(db.phonemes.size());
    for (int i = 0; i < n && i < 8; ++i) synth.push(i, 40, {{50, 90 + 20.0 * i}});
    synth.push(db.phonemeIndex("_"), 20, {});
    synth.flush();
    std::int16_t buffer[512];
    while (synth.read(buffer, 512)) {
    }
    return 0;
}
