#include "diphone/synthesizer.h"

#include <sys/stat.h>

#include "audio/wav_player.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "speech/config.h"
#include "speech/config_value.h"
#include "speech/pauses.h"

namespace diphone {

namespace {
std::string database = "DIFONES2";
std::string letters, diphones;
SpeedSettings settings;

bool isDirectory(const std::string& cp1252Path) {
    struct stat st {};
    return ::stat(platform::cp1252ToUtf8(cp1252Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory of section "TRADUTOR" of the Windows directory's file, 79 characters at
// most, with a trailing separator; the default is the installed voice data.
std::string directorySetting(const char* key, const char* installedFolder) {
    std::string fallback = platform::utf8ToCp1252(platform::installDataDirectory()) + "/" + installedFolder;
    std::string value = speech::nativePath(platform::getProfileString("TRADUTOR", key, fallback, 80, "KALIMO.INI"));
    if (value.empty() || value.back() != platform::pathSeparator) value += platform::pathSeparator;
    return value;
}
}  // namespace

void applySpeedSettings(int speed) {
    std::string n = std::to_string(speed);
    auto value = [&](const char* key) { return speech::readConfig("SINTETIZADOR", key + n); };
    auto number = [&](const char* key) { return speech::configInteger(value(key)); };
    auto on = [&](const char* key) {
        std::string v = value(key);
        return !v.empty() && v[0] != 'N' && v[0] != 'n';
    };
    auto pause = [&](const char* key, int fallback) {
        std::string v = value(key);
        return v.empty() ? fallback : speech::configInteger(v);
    };
    database = value("DIFONES").substr(0, 8);
    settings.cut = number("CORTEFON");
    settings.keep = number("SOBRAFON");
    settings.wordPause = number("INTERPAL");
    audio::wavCutSpeech = on("CORTAFALA");
    audio::wavRapid = on("RAPIDINHO");
    speech::punctuationPauses.fullStop = pause("PAUSAPONTO", 250);
    speech::punctuationPauses.comma = pause("PAUSAVIRG", 150);
    speech::punctuationPauses.colon = pause("PAUSADOISPONTOS", 200);
}

int openDiphoneDatabase() {
    letters = directorySetting("dirLetras", "letras");
    if (!isDirectory(letters)) return 1;
    diphones = directorySetting("DIRDIFONES", "difones");
    // WAITING FOR THE UNIT DATABASE: the index, the data file and the rule files are
    // opened here once the default voice exists; until then words are silent and
    // only the directories are checked.
    return 0;
}

void closeDiphoneDatabase() {}

// WAITING FOR THE DEFAULT VOICE: silent until the units are joined and played.
void speakPhonetic(const std::string&, int) {}

const std::string& databaseName() { return database; }
const std::string& lettersDirectory() { return letters; }
const std::string& diphoneDirectory() { return diphones; }
const SpeedSettings& speedSettings() { return settings; }

}  // namespace diphone
