#include "tts/engine.h"

#include <cstdio>

#include "audio/wav_player.h"
#include "console/pumps.h"
#include "formats/riff.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "tts/letter_to_phoneme.h"
#include "tts/mbrola_binding.h"
#include "tts/minireg.h"
#include "tts/preprocessing.h"
#include "tts/prosody.h"
#include "tts/synthesis.h"
#include "tts/text.h"
#include "platform/translation.h"

namespace tts {

namespace {
constexpr const char* section = "QUIRATTS";
constexpr const char* voiceRegistryKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\";
constexpr const char* defaultVoice = "br4";
constexpr const char* defaultDataDirectory = "\\pelora\\quiratts\\";
constexpr const char* defaultVoicePath = "c:\\pelora\\quiratts\\br4";
constexpr const char* defaultBaseName = "portug";
constexpr std::uint16_t closeWaitMs = 500;

EngineSettings settingsRead;
bool haveSettings = false;
std::string outputName;
std::FILE* output = nullptr;   // file mode while open
EngineFactors factors;
std::string lastError, openFailure;
std::string lostVoice;   // why the voice could no longer be read while speaking

std::string withSeparator(std::string dir) {
    if (dir.empty() || (dir.back() != platform::pathSeparator && dir.back() != '\\')) dir += platform::pathSeparator;
    return dir;
}

std::string shown(const std::string& cp1252) { return formats::cp1252ToUtf8(cp1252); }

void wakeUp() {
    if (console::consoleWindow) platform::postMessage(console::consoleWindow, engineWakeUpMessage, 0, 0);
}

// The voice's file from its registry entry, or the engine's old default place. An
// entry may start with the program-directory marker, as the Windows package's own
// registry file does: it cannot know the folder it is unpacked to.
std::string voicePath(const std::string& name) {
    std::string path;
    if (readRegistryString(formats::registryLocalMachine, voiceRegistryKey + name + "\\", path) && !path.empty())
        return settings::expandMarkers(path);
    return settings::nativePath(defaultVoicePath);
}

bool writeHeader(std::FILE* file, std::uint32_t dataLength) {
    std::uint8_t header[formats::wavHeaderSize];
    formats::buildWavHeader(header, dataLength, engineSampleRate, 16, 1);
    return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

// Completes the header of the file spoken into: its data is all that follows it.
void finishOutputFile() {
    if (!output) return;
    std::fclose(output);
    output = nullptr;
    std::FILE* file = std::fopen(platform::hostPath(outputName).c_str(), "r+b");
    if (!file) return;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= static_cast<long>(formats::wavHeaderSize) && std::fseek(file, 0, SEEK_SET) == 0)
            writeHeader(file, static_cast<std::uint32_t>(size - static_cast<long>(formats::wavHeaderSize)));
    }
    std::fclose(file);
}

void releaseTables() {
    releaseRules();
    releaseDiphoneList();
}

// Start-up failed past the library: nothing stays loaded.
bool failOpen(const std::string& why) {
    openFailure = why;
    releaseTables();
    mbrola().close_MBR();
    unloadMbrola();
    return false;
}
}  // namespace

void readEngineSettings() {
    EngineSettings s;
    s.voiceDatabase = settings::readConfig(section, "MBROLA_DB");
    s.dataDirectory = settings::readConfig(section, "DIR");
    s.baseName = settings::readConfig(section, "BASE");
    if (s.voiceDatabase.empty()) s.voiceDatabase = defaultVoice;
    if (s.dataDirectory.empty()) {
        std::string voice;
        // The entry names the voice's file, whose name has three letters: what is
        // left is its folder, where the data files lie beside it.
        if (readRegistryString(formats::registryLocalMachine, std::string(voiceRegistryKey) + "BR4\\", voice)) {
            voice = settings::expandMarkers(voice);
            s.dataDirectory = voice.substr(0, voice.size() >= 3 ? voice.size() - 3 : 0);
        } else {
            s.dataDirectory = settings::nativePath(defaultDataDirectory);
        }
    }
    if (s.baseName.empty()) s.baseName = defaultBaseName;
    s.dataDirectory = withSeparator(s.dataDirectory);
    std::string base = s.dataDirectory + s.baseName;
    s.ruleFile = base + ".nrl";
    s.exceptionFile = base + ".exc";
    s.abbreviationFile = base + ".abr";
    s.prosodyFile = base + ".pro";
    s.diphoneListFile = base + ".dfn";
    settingsRead = s;
    haveSettings = true;
}

const EngineSettings& engineSettings() {
    if (!haveSettings) readEngineSettings();
    return settingsRead;
}

EngineFactors factorsFor(int speed, int pitch) { return {(pitch + 11) / 11.0, 0.8 - speed / 15.0}; }

bool ttsOpen(int /*voice*/, int speed, int pitch, const std::string& outputFile) {
    // Opened again without a close (a speed change): the old one is finished first.
    if (engineOpen()) engineClose();
    const EngineSettings& s = engineSettings();
    engineSetOutput(outputFile);
    bool opened = engineInit(s.voiceDatabase, s.ruleFile, s.exceptionFile, s.abbreviationFile, s.prosodyFile,
                             s.diphoneListFile);
    EngineFactors f = factorsFor(speed, pitch);
    engineSetFactors(f.pitch, f.duration);
    return opened;
}

bool ttsSpeak(const std::string& text) {
    lostVoice.clear();
    if (!mbrolaLoaded()) {
        lostVoice = "the synthesizer library is not loaded";
        return false;
    }
    synthesizeText(text, factors.pitch, factors.duration, output, &lostVoice);
    wakeUp();
    return lostVoice.empty();
}

const std::string& ttsLostVoice() { return lostVoice; }

bool ttsBusy() {
    // No wake-up while it plays: the player's finished blocks wake a waiting loop, and
    // a message posted at every question would end every wait at once, so a loop
    // waiting for the end would never sleep. A key that stops it wakes it (ttsStop).
    if (console::keyAvailable()) {
        ttsStop();
        return false;
    }
    return engineBusy();
}

void ttsStop() {
    engineStop();
    wakeUp();
}

void ttsClose() {
    while (ttsBusy()) console::sleepPump(closeWaitMs);
    ttsStop();
    engineClose();
}

bool engineInit(const std::string& voiceDatabase, const std::string& ruleFile, const std::string& exceptionFile,
                const std::string& abbreviationFile, const std::string& prosodyFile,
                const std::string& diphoneListFile) {
    openFailure.clear();
    if (!loadMbrola()) {
        openFailure = platform::tr("the synthesizer library %s cannot be loaded, or lacks one of its %s calls",
                                   {mbrolaLibraryName(), std::to_string(mbrolaEntryPoints)});
        return false;
    }
    auto orDefault = [](const std::string& v, const char* d) { return v.empty() ? std::string(d) : v; };
    std::string voice = orDefault(voiceDatabase, defaultVoice);
    std::string rules = orDefault(ruleFile, "portug.nrl"), exceptions = orDefault(exceptionFile, "portug.exc");
    std::string abbreviations = orDefault(abbreviationFile, "portug.abr");
    std::string prosody = orDefault(prosodyFile, "portug.pro"), diphones = orDefault(diphoneListFile, "portug.dfn");

    std::string path = voicePath(voice);
    if (mbrola().init_MBR(platform::hostPath(path).c_str()) < 0) {
        openFailure = platform::tr("the voice %s (%s) cannot be loaded: %s", {shown(voice), shown(path), mbrolaErrorText()});
        unloadMbrola();
        return false;
    }
    mbrola().setNoError_MBR(1);
    releaseTables();
    if (!loadRuleFile(rules) || !loadExceptionFile(exceptions)) {
        lastError = fromUtf8("Erro na base de dados de português");
        return failOpen("the rules " + shown(rules) + " or the exceptions " + shown(exceptions) + " cannot be read");
    }
    if (!loadAbbreviations(abbreviations)) {
        lastError = "Erro no arquivo de abreviaturas";
        return failOpen("the abbreviations " + shown(abbreviations) + " cannot be read");
    }
    if (!loadProsody(prosody)) {
        lastError = fromUtf8("Erro no arquivo de prosódia");
        return failOpen("the prosody file " + shown(prosody) + " cannot be read");
    }
    if (!loadDiphoneList(diphones)) {
        lastError = fromUtf8("Erro no arquivo de prosódia");
        return failOpen("the diphone list " + shown(diphones) + " cannot be read");
    }
    if (outputName.empty()) return true;
    std::FILE* file = std::fopen(platform::hostPath(outputName).c_str(), "wb");
    if (!file) return failOpen("the output file " + shown(outputName) + " cannot be created");
    if (!writeHeader(file, 0)) {
        std::fclose(file);
        lastError = fromUtf8("Arquivo de saída não pode ser criado");
        return failOpen("the output file " + shown(outputName) + " cannot be written");
    }
    output = file;
    return true;
}

void engineSetOutput(const std::string& outputFile) { outputName = outputFile; }

void engineSetFactors(double pitchFactor, double durationFactor) { factors = {pitchFactor, durationFactor}; }

EngineFactors engineFactors() { return factors; }

bool engineSpeak(const std::string& text) {
    if (!mbrolaLoaded()) return false;
    return synthesizeText(text, factors.pitch, factors.duration, output);
}

bool engineBusy() { return output ? false : audio::isWavPlaying(); }

void engineStop() {
    if (!output) audio::stopWav();
}

void engineClose() {
    finishOutputFile();
    releaseTables();
    if (mbrolaLoaded()) mbrola().close_MBR();
    unloadMbrola();
}

bool engineOpen() { return mbrolaLoaded(); }

bool engineFileMode() { return output != nullptr; }

const std::string& engineLastError() { return lastError; }

const std::string& engineOpenFailure() { return openFailure; }

}  // namespace tts
