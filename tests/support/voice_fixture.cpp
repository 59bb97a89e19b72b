#include "support/voice_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <map>

#include "formats/riff.h"
#include "diphone/synthesizer.h"
#include "platform/headless/capture.h"
#include "platform/directory.h"
#include "speech/control.h"

namespace kalimo::testing {

namespace {
std::vector<std::string> fixtureNames() {
    std::vector<std::string> names;
    for (int c = 0; c < 256; ++c) names.push_back("_" + std::to_string(c));
    for (const char* w : {"_zero",    "_um",      "_uma",     "_dois",    "_duas",    "_tres",    "_quatro",  "_cinco",
                          "_seis",    "_sete",    "_oito",    "_nove",    "_dez",     "_onze",    "_doze",    "_treze",
                          "_quatorz", "_quinze",  "_dezesse", "_dezeset", "_dezoito", "_dezenov", "_vinte",   "_trinta",
                          "_quarent", "_cinquen", "_sessent", "_setenta", "_oitenta", "_noventa", "_cem",      "_cento",
                          "_duzento", "_trezent", "_quatroc", "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen",
                          "_mil",     "_milhao",  "_milhoes", "_bilhao",  "_bilhoes", "_e",       "_MENOS",   "_DEL",
                          "_Domingo", "_Segunda", "_Terca",   "_Quarta",  "_Quinta",  "_Sexta",   "_Sabado",  "_Janeiro",
                          "_Feverei", "_Marco",   "_Abril",   "_Maio",    "_Junho",   "_Julho",   "_Agosto",  "_Setembr",
                          "_Outubro", "_Novembr", "_Dezembr", "_primeir", "_de",      "_hora",    "_horas",   "_minuto",
                          "_minutos", "dtmf_0",   "dtmf_1",   "dtmf_5",   "dtmf_#",   "dtmf_X"})
        names.push_back(w);
    return names;
}

// Ids start at 1 so no signature is the silence level.
std::uint8_t idHigh(std::size_t i) { return static_cast<std::uint8_t>(1 + i / 100); }
std::uint8_t idLow(std::size_t i) { return static_cast<std::uint8_t>(1 + i % 100); }
}  // namespace

void VoiceTest::SetUp() {
    WorldTest::SetUp();
    dir = makeTempDir();
    letters = dir + "/letras/";
    std::filesystem::create_directories(letters);
    std::filesystem::create_directories(dir + "/difones");
    // Our own rules, and a database without units: words come out as noise or nothing,
    // unless a test writes the units it wants (writeUnits).
    for (const char* rules : {"regras.rgr", "portug.exc"})
        std::filesystem::copy_file(std::string(KALIMO_SOURCE_DIR) + "/voices/diphone/" + rules, dir + "/difones/" + rules);
    writeUnits({});
    auto names = fixtureNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::uint8_t> wav(formats::wavHeaderSize + fixtureSamples, 128);
        formats::buildWavHeader(wav.data(), fixtureSamples, 11025, 8, 1);
        wav[formats::wavHeaderSize] = idHigh(i);
        wav[formats::wavHeaderSize + 1] = idLow(i);
        std::ofstream(letters + names[i] + ".wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    // The settings name the folders as the core reads them, in its code page.
    std::ofstream(dir + "/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=" << platform::corePath(letters)
                                       << "\nDIRDIFONES=" << platform::corePath(dir) << "/difones/\n[SINTETIZADOR]\nDIFONES1=DIFONES\nDIFONES2=DIFONES\nDIFONES3=DIFONES\nDIFONES4=DIFONES\nDIFONES5=DIFONES\n";
    setenv("KALIMO_WINDIR", dir.c_str(), 1);
    speech::speechInit(3, "");
}

void VoiceTest::writeUnits(const std::vector<std::pair<std::string, std::size_t>>& units) {
    std::vector<std::pair<std::string, std::size_t>> sorted = units;
    std::sort(sorted.begin(), sorted.end());
    std::ofstream index(dir + "/difones/DIFONES.IND", std::ios::binary);
    std::ofstream data(dir + "/difones/DIFONES.DIF", std::ios::binary);
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto& [name, count] = sorted[i];
        std::uint8_t record[15] = {static_cast<std::uint8_t>(name.size())};
        std::memcpy(record + 1, name.data(), std::min<std::size_t>(name.size(), 8));
        record[9] = static_cast<std::uint8_t>(count);
        record[10] = static_cast<std::uint8_t>(count >> 8);
        for (int b = 0; b < 4; ++b) record[11 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
        index.write(reinterpret_cast<const char*>(record), 15);
        // A unit's samples: its mark (200 + its number), then a level the player never cuts to.
        std::vector<std::uint8_t> samples(count, 140);
        if (count > 0) samples[0] = static_cast<std::uint8_t>(200 + i);
        data.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(count));
        offset += static_cast<std::uint32_t>(count);
    }
    unitNames.clear();
    for (const auto& u : sorted) unitNames.push_back(u.first);
}

void VoiceTest::TearDown() {
    // An open file cannot be removed on every host.
    diphone::closeDiphoneDatabase();
    std::filesystem::remove_all(dir);
    isolateSettings();   // the folder named by KALIMO_WINDIR is gone
}

std::vector<Heard> VoiceTest::heard() const {
    static const auto names = fixtureNames();
    std::map<int, std::string> byId;
    for (std::size_t i = 0; i < names.size(); ++i) byId[idHigh(i) * 256 + idLow(i)] = names[i];
    std::vector<Heard> out;
    for (const auto& block : platform::audio::capturedBlocks()) {
        const auto& b = block.bytes;
        std::uint64_t start = block.start();
        auto msAt = [&](std::size_t at) {
            return start + at * 1000 / block.format.samplesPerSecond;
        };
        if (b.size() == 256 && b[0] != 128) {
            out.push_back({"click", start});
            continue;
        }
        if (b.size() == 512 && b[0] == 128 && b[1] == 112) {
            out.push_back({"beep", start});
            continue;
        }
        bool any = false;
        for (std::size_t at = 0; at + 1 < b.size(); at += fixtureSamples) {
            auto it = byId.find(b[at] * 256 + b[at + 1]);
            if (it == byId.end()) break;
            out.push_back({it->second, msAt(at)});
            any = true;
        }
        if (!any) {
            // Units of the test database, by their marks; anything else is noise.
            for (std::size_t at = 0; at < b.size(); ++at)
                if (b[at] >= 200 && b[at] - 200u < unitNames.size()) out.push_back({unitNames[b[at] - 200], msAt(at)});
            if (out.empty() || out.back().startMs < start) out.push_back({"?", start});
        }
    }
    return out;
}

std::vector<std::string> VoiceTest::names() const {
    std::vector<std::string> out;
    for (const Heard& h : heard())
        if (h.name != "?" && h.name[0] != '$') out.push_back(h.name);   // recordings and signals only
    return out;
}

}  // namespace kalimo::testing
