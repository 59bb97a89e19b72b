#include "diphone/synthesizer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "formats/riff.h"
#include "audio/wav_player.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "diphone/units.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/file_reader.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/setting_ranges.h"
#include "sound/state.h"
#include "sound/sound.h"

namespace diphone {

namespace {
constexpr std::size_t imageSize = 64000;
constexpr std::size_t headerSize = formats::wavHeaderSize;

struct Database {
    std::string name = "DIFONES2";
    std::string letters, diphones;   // directories with a trailing separator
    SpeedSettings settings;
    std::vector<IndexRecord> index;
    std::FILE* data = nullptr;
    std::vector<std::uint8_t> image;   // the output image, allocated while open
    std::size_t writePosition = headerSize;
    std::minstd_rand noise{88};
    bool leadToTrim = false;   // this phrase starts an utterance: its first image starts at its first sound
};
Database db;

std::string host(const std::string& cp1252Path) { return platform::hostPath(cp1252Path); }

// A directory of section "TRADUTOR" of the Windows directory's file, with a trailing
// separator; the default is the installed voice data. Read whole: a path cut short
// names another folder, and an installation that sits deep would lose its voice.
std::string directorySetting(const char* key, const char* installedFolder) {
    std::string fallback = platform::installDataDirectory() + "/" + installedFolder;
    std::string value =
        settings::nativePath(platform::getProfileString("TRADUTOR", key, fallback, platform::wholeValue, "KALIMO.INI"));
    if (value.empty() || value.back() != platform::pathSeparator) value += platform::pathSeparator;
    return value;
}

bool loadIndex(const std::string& path) {
    std::FILE* f = std::fopen(host(path).c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    db.index = decodeIndex(bytes);
    return true;
}

const IndexRecord* findRecord(const std::string& name) {
    // Halving over the records, which are sorted by name in byte order.
    std::size_t low = 0, high = db.index.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int order = db.index[middle].name.compare(name);
        if (order == 0) return &db.index[middle];
        if (order < 0) low = middle + 1;
        else high = middle;
    }
    return nullptr;
}

// A phrase heard after quiet starts with its sound: the silence the voice puts before
// its first sound (a word-initial stop's closure, a word pause) is heard as nothing but
// lag after the key or the Enter that asked for it. Inside an utterance, where the
// phrase follows a word at once, that silence is the gap between words and stays.
constexpr std::uint64_t utteranceQuietMs = 50;
constexpr std::size_t leadKept = 55;   // 5 ms

void trimLead() {
    const auto begin = db.image.begin() + static_cast<std::ptrdiff_t>(headerSize);
    const auto end = db.image.begin() + static_cast<std::ptrdiff_t>(db.writePosition);
    const auto sound = std::find_if(begin, end, [](std::uint8_t v) { return v < 127 || v > 129; });
    if (sound == end || sound - begin <= static_cast<std::ptrdiff_t>(leadKept)) return;
    const auto from = sound - static_cast<std::ptrdiff_t>(leadKept);
    std::copy(from, end, begin);
    db.writePosition -= static_cast<std::size_t>(from - begin);
}

void flushOutput() {
    if (db.writePosition <= headerSize || db.image.empty()) return;
    if (db.leadToTrim) {
        trimLead();
        db.leadToTrim = false;
    }
    formats::buildWavHeader(db.image.data(), static_cast<std::uint32_t>(db.writePosition - headerSize), 11025, 8, 1);
    sound::playImageAndWait(db.image.data(), db.writePosition);
    db.writePosition = headerSize;
}

// Room for n more samples: a full image is played (and waited for) first. Returns how
// many of the n fit, so nothing is ever written past the image.
std::size_t reserveOutput(std::size_t n) {
    if (db.image.empty()) return 0;
    if (db.writePosition + n >= imageSize) {
        flushOutput();
        sound::waitWhileSpeaking();
    }
    return std::min(n, imageSize - 1 - db.writePosition);
}

void append(const std::uint8_t* samples, std::size_t n) {
    if (n == 0) return;
    n = reserveOutput(n);
    std::memcpy(db.image.data() + db.writePosition, samples, n);
    db.writePosition += n;
}

void appendSilence(int samples) {
    static const std::uint8_t block[100] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    for (int i = 0; i < samples / 100; ++i) append(block, 100);
}

void appendNoise() {
    std::uint8_t burst[300];
    for (std::uint8_t& b : burst) b = static_cast<std::uint8_t>(88 + db.noise() % 80);
    append(burst, sizeof burst);
}

bool appendUnit(const std::string& name, int mode, double factor) {
    const IndexRecord* record = findRecord(name);
    if (!record || !db.data) return false;
    long k = record->samples;
    // An unstressed unit loses its tail, but keeps at least `keep` samples (or all of a shorter one).
    if (mode < 2 && name.size() > 2) {
        long cut = k - db.settings.cut;
        if (cut < db.settings.keep) cut = std::min<long>(k, db.settings.keep);
        k = cut;
    }
    auto m = static_cast<std::size_t>(std::max(0.0, static_cast<double>(k) * factor));
    std::vector<std::uint8_t> samples(m);
    // The database cut short under the open voice: what it no longer gives is a beep.
    const bool placed = std::fseek(db.data, static_cast<long>(record->offset), SEEK_SET) == 0;
    if (placed) samples.resize(std::fread(samples.data(), 1, m, db.data));
    if (!placed || samples.size() < m) {
        std::clearerr(db.data);
        flushOutput();
        sound::missingSound(db.diphones + db.name + ".DIF");
        return true;
    }
    append(samples.data(), samples.size());
    return true;
}

bool appendLetterSound(const std::string& name) {
    const std::string path = db.letters + name + ".wav";
    std::FILE* f = std::fopen(host(path).c_str(), "rb");
    if (!f) {
        // A character's recording gone: the beep in its place.
        flushOutput();
        sound::missingSound(path);
        return true;
    }
    platform::FileReader reader(f);
    formats::WavFileLayout layout;
    bool ok = formats::readWavFileHeader(reader, layout) && layout.dataLength > 0;
    if (ok) {
        // The sample count is a 16-bit one here; the format is taken as it must be.
        std::size_t n = layout.dataLength % 65536;
        std::vector<std::uint8_t> samples(n);
        samples.resize(reader.read(samples.data(), n));
        append(samples.data(), samples.size());
    }
    std::fclose(f);
    return ok;
}

// Plays what the walk over a phonetic string asks for into the output image.
class Player : public UnitSink {
public:
    bool play(const std::string& name, int mode, double factor) override {
        return name[0] == '_' ? appendLetterSound(name) : appendUnit(name, mode, factor);
    }
    void noise(const std::string&) override { appendNoise(); }
    void silence(int samples) override { appendSilence(samples); }
};
}  // namespace

void applySpeedSettings(int speed) {
    std::string n = std::to_string(speed);
    auto value = [&](const char* key) { return settings::readConfig("SINTETIZADOR", key + n); };
    // Numbers out of their range are told and replaced: see settings/setting_ranges.h.
    auto number = [&](const char* key) {
        return settings::integerSetting("SINTETIZADOR", key + n, *settings::synthesizerRange(key));
    };
    auto on = [&](const char* key) {
        std::string v = value(key);
        return !v.empty() && v[0] != 'N' && v[0] != 'n';
    };
    db.name = value("DIFONES").substr(0, 8);
    db.settings.cut = number("CORTEFON");
    db.settings.keep = number("SOBRAFON");
    db.settings.wordPause = number("INTERPAL");
    db.settings.letters = settings::nativePath(value("LETRAS"));
    if (!db.settings.letters.empty() && db.settings.letters.back() != platform::pathSeparator)
        db.settings.letters += platform::pathSeparator;
    audio::wavSwitches().wavCutSpeech = on("CORTAFALA");
    audio::wavSwitches().wavRapid = on("RAPIDINHO");
    sound::state().punctuationPauses.fullStop = number("PAUSAPONTO");
    sound::state().punctuationPauses.comma = number("PAUSAVIRG");
    sound::state().punctuationPauses.colon = number("PAUSADOISPONTOS");
}

int openDiphoneDatabase() {
    closeDiphoneDatabase();
    db.letters = configuredLettersDirectory();
    if (!platform::isDirectory(db.letters)) return 1;
    // Numbers and letters said at the pace of the words around them, where the
    // speed has its own set; a set that is missing leaves the common one.
    if (!db.settings.letters.empty() && platform::isDirectory(db.settings.letters)) db.letters = db.settings.letters;
    db.diphones = configuredDiphoneDirectory();
    if (!platform::isDirectory(db.diphones)) return 1;
    if (db.name.empty() || !loadIndex(db.diphones + db.name + ".IND")) return 1;
    db.data = std::fopen(host(db.diphones + db.name + ".DIF").c_str(), "rb");
    if (!db.data) return 1;
    if (!loadRules(db.diphones + "regras.rgr") || !loadExceptions(db.diphones + "portug.exc")) return 2;
    db.image.assign(imageSize, 128);
    db.writePosition = headerSize;
    return 0;
}

void closeDiphoneDatabase() {
    db.image.clear();
    db.image.shrink_to_fit();
    freeRules();
    if (db.data) std::fclose(db.data);
    db.data = nullptr;
    db.index.clear();
}

void speakPhonetic(const std::string& phonetic, int) {
    if (db.image.empty()) return;
    db.writePosition = headerSize;
    db.leadToTrim = audio::wavQuietFor(utteranceQuietMs);
    Player player;
    walkPhonetic(phonetic, player, db.settings.wordPause);
    flushOutput();
}

const std::string& databaseName() { return db.name; }
std::string configuredLettersDirectory() { return directorySetting("dirLetras", "letras"); }
std::string configuredDiphoneDirectory() { return directorySetting("DIRDIFONES", "difones"); }
const std::string& lettersDirectory() { return db.letters; }
const SpeedSettings& speedSettings() { return db.settings; }
bool unitExists(const std::string& name) { return findRecord(name) != nullptr; }

}  // namespace diphone
