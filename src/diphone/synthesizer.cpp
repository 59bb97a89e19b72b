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

}  // namespace

struct OpenDatabase {
    OpenDatabase(const SpeedSettings& speed, std::minstd_rand& bursts) : settings(speed), noise(bursts) {}
    ~OpenDatabase() {
        if (data) std::fclose(data);
    }
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;

    const SpeedSettings& settings;   // the voice's, which a later speed may change
    std::string name, letters, diphones;   // directories with a trailing separator
    std::vector<IndexRecord> index;
    std::FILE* data = nullptr;
    Translator translator;
    std::vector<std::uint8_t> image;   // the output image, allocated once all of it opened
    std::size_t writePosition = headerSize;
    std::minstd_rand& noise;   // the voice's, which runs on from one opening to the next
    bool leadToTrim = false;   // this phrase starts an utterance: its first image starts at its first sound

    bool loadIndex(const std::string& path);
    const IndexRecord* findRecord(const std::string& name) const;
    void trimLead();
    void flushOutput();
    std::size_t reserveOutput(std::size_t n);
    void append(const std::uint8_t* samples, std::size_t n);
    void appendSilence(int samples);
    void appendNoise();
    bool appendUnit(const std::string& name, int mode, double factor);
    bool appendLetterSound(const std::string& name);
};

namespace {
// Plays what the walk over a phonetic string asks for into the output image.
class Player : public UnitSink {
public:
    explicit Player(OpenDatabase& db) : db_(db) {}
    bool play(const std::string& name, int mode, double factor) override {
        return name[0] == '_' ? db_.appendLetterSound(name) : db_.appendUnit(name, mode, factor);
    }
    void noise(const std::string&) override { db_.appendNoise(); }
    void silence(int samples) override { db_.appendSilence(samples); }

private:
    OpenDatabase& db_;
};
}  // namespace

bool OpenDatabase::loadIndex(const std::string& path) {
    std::FILE* f = std::fopen(host(path).c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    index = decodeIndex(bytes);
    return true;
}

const IndexRecord* OpenDatabase::findRecord(const std::string& name) const {
    // Halving over the records, which are sorted by name in byte order.
    std::size_t low = 0, high = index.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int order = index[middle].name.compare(name);
        if (order == 0) return &index[middle];
        if (order < 0) low = middle + 1;
        else high = middle;
    }
    return nullptr;
}

// A phrase heard after quiet starts with its sound: the silence the voice puts before
// its first sound (a word-initial stop's closure, a word pause) is heard as nothing but
// lag after the key or the Enter that asked for it. Inside an utterance, where the
// phrase follows a word at once, that silence is the gap between words and stays.
constexpr std::size_t leadKept = 55;   // 5 ms

void OpenDatabase::trimLead() {
    const auto begin = image.begin() + static_cast<std::ptrdiff_t>(headerSize);
    const auto end = image.begin() + static_cast<std::ptrdiff_t>(writePosition);
    const auto sound = std::find_if(begin, end, [](std::uint8_t v) { return v < 127 || v > 129; });
    if (sound == end || sound - begin <= static_cast<std::ptrdiff_t>(leadKept)) return;
    const auto from = sound - static_cast<std::ptrdiff_t>(leadKept);
    std::copy(from, end, begin);
    writePosition -= static_cast<std::size_t>(from - begin);
}

void OpenDatabase::flushOutput() {
    if (writePosition <= headerSize || image.empty()) return;
    if (leadToTrim) {
        trimLead();
        leadToTrim = false;
    }
    formats::buildWavHeader(image.data(), static_cast<std::uint32_t>(writePosition - headerSize), 11025, 8, 1);
    sound::playImageAndWait(image.data(), writePosition);
    writePosition = headerSize;
}

// Room for n more samples: a full image is played (and waited for) first. Returns how
// many of the n fit, so nothing is ever written past the image.
std::size_t OpenDatabase::reserveOutput(std::size_t n) {
    if (image.empty()) return 0;
    if (writePosition + n >= imageSize) {
        flushOutput();
        sound::waitWhileSpeaking();
    }
    return std::min(n, imageSize - 1 - writePosition);
}

void OpenDatabase::append(const std::uint8_t* samples, std::size_t n) {
    if (n == 0) return;
    n = reserveOutput(n);
    std::memcpy(image.data() + writePosition, samples, n);
    writePosition += n;
}

void OpenDatabase::appendSilence(int samples) {
    static const std::uint8_t block[100] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                            128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    for (int i = 0; i < samples / 100; ++i) append(block, 100);
}

void OpenDatabase::appendNoise() {
    std::uint8_t burst[300];
    for (std::uint8_t& b : burst) b = static_cast<std::uint8_t>(88 + noise() % 80);
    append(burst, sizeof burst);
}

bool OpenDatabase::appendUnit(const std::string& unit, int mode, double factor) {
    const IndexRecord* record = findRecord(unit);
    if (!record || !data) return false;
    long k = record->samples;
    // An unstressed unit loses its tail, but keeps at least `keep` samples (or all of a shorter one).
    if (mode < 2 && unit.size() > 2) {
        long cut = k - settings.cut;
        if (cut < settings.keep) cut = std::min<long>(k, settings.keep);
        k = cut;
    }
    auto m = static_cast<std::size_t>(std::max(0.0, static_cast<double>(k) * factor));
    std::vector<std::uint8_t> samples(m);
    // The database cut short under the open voice: what it no longer gives is a beep.
    const bool placed = std::fseek(data, static_cast<long>(record->offset), SEEK_SET) == 0;
    if (placed) samples.resize(std::fread(samples.data(), 1, m, data));
    if (!placed || samples.size() < m) {
        std::clearerr(data);
        flushOutput();
        sound::missingSound(diphones + name + ".DIF");
        return true;
    }
    append(samples.data(), samples.size());
    return true;
}

bool OpenDatabase::appendLetterSound(const std::string& recording) {
    const std::string path = letters + recording + ".wav";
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

DiphoneSynthesizer::DiphoneSynthesizer() = default;
DiphoneSynthesizer::~DiphoneSynthesizer() = default;

void DiphoneSynthesizer::applySpeedSettings(int speed) {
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
    name_ = value("DIFONES").substr(0, 8);
    settings_.cut = number("CORTEFON");
    settings_.keep = number("SOBRAFON");
    settings_.wordPause = number("INTERPAL");
    settings_.letters = settings::nativePath(value("LETRAS"));
    if (!settings_.letters.empty() && settings_.letters.back() != platform::pathSeparator)
        settings_.letters += platform::pathSeparator;
    audio::wavSwitches().wavCutSpeech = on("CORTAFALA");
    audio::wavSwitches().wavRapid = on("RAPIDINHO");
    sound::state().punctuationPauses.fullStop = number("PAUSAPONTO");
    sound::state().punctuationPauses.comma = number("PAUSAVIRG");
    sound::state().punctuationPauses.colon = number("PAUSADOISPONTOS");
}

// What fails to open stays until the closing, as far as it came; only a database
// opened whole speaks.
int DiphoneSynthesizer::openDiphoneDatabase() {
    closeDiphoneDatabase();
    open_ = std::make_unique<OpenDatabase>(settings_, noise_);
    OpenDatabase& db = *open_;
    db.name = name_;
    letters_ = configuredLettersDirectory();
    if (!platform::isDirectory(letters_)) return 1;
    // Numbers and letters said at the pace of the words around them, where the
    // speed has its own set; a set that is missing leaves the common one.
    if (!settings_.letters.empty() && platform::isDirectory(settings_.letters)) letters_ = settings_.letters;
    db.letters = letters_;
    db.diphones = configuredDiphoneDirectory();
    if (!platform::isDirectory(db.diphones)) return 1;
    if (db.name.empty() || !db.loadIndex(db.diphones + db.name + ".IND")) return 1;
    db.data = std::fopen(host(db.diphones + db.name + ".DIF").c_str(), "rb");
    if (!db.data) return 1;
    if (!db.translator.loadRules(db.diphones + "regras.rgr") || !db.translator.loadExceptions(db.diphones + "portug.exc"))
        return 2;
    db.image.assign(imageSize, 128);
    return 0;
}

void DiphoneSynthesizer::closeDiphoneDatabase() { open_.reset(); }

void DiphoneSynthesizer::speakPhonetic(const std::string& phonetic, int) {
    if (!open_ || open_->image.empty()) return;
    open_->writePosition = headerSize;
    open_->leadToTrim = audio::wavUtteranceStart();
    Player player(*open_);
    walkPhonetic(phonetic, player, settings_.wordPause);
    open_->flushOutput();
}

std::string DiphoneSynthesizer::translateText(const std::string& text) const {
    return open_ ? open_->translator.translateText(text) : Translator().translateText(text);
}

bool DiphoneSynthesizer::unitExists(const std::string& name) const { return open_ && open_->findRecord(name) != nullptr; }

namespace {
std::unique_ptr<DiphoneSynthesizer> builtIn;
}  // namespace

DiphoneSynthesizer& builtInVoice() {
    if (!builtIn) builtIn = std::make_unique<DiphoneSynthesizer>();
    return *builtIn;
}

void startUpBuiltInVoice() { builtIn = std::make_unique<DiphoneSynthesizer>(); }

void applySpeedSettings(int speed) { builtInVoice().applySpeedSettings(speed); }
int openDiphoneDatabase() { return builtInVoice().openDiphoneDatabase(); }
void closeDiphoneDatabase() { builtInVoice().closeDiphoneDatabase(); }
void speakPhonetic(const std::string& phonetic, int mode) { builtInVoice().speakPhonetic(phonetic, mode); }
std::string translateText(const std::string& text) { return builtInVoice().translateText(text); }
const std::string& databaseName() { return builtInVoice().databaseName(); }
const std::string& lettersDirectory() { return builtInVoice().lettersDirectory(); }
const SpeedSettings& speedSettings() { return builtInVoice().speedSettings(); }
bool unitExists(const std::string& name) { return builtInVoice().unitExists(name); }

std::string configuredLettersDirectory() { return directorySetting("dirLetras", "letras"); }
std::string configuredDiphoneDirectory() { return directorySetting("DIRDIFONES", "difones"); }

}  // namespace diphone
