#include "tts/engine.h"

#include <cstdio>
#include <utility>

#include "audio/wav_player.h"
#include "console/pumps.h"
#include "formats/riff.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "tts/minireg.h"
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

}  // namespace

// Completes the header of the file spoken into: its data is all that follows it.
void Engine::finishOutputFile() {
    if (!output_) return;
    std::fclose(output_);
    output_ = nullptr;
    std::FILE* file = std::fopen(platform::hostPath(outputName_).c_str(), "r+b");
    if (!file) return;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= static_cast<long>(formats::wavHeaderSize) && std::fseek(file, 0, SEEK_SET) == 0)
            writeHeader(file, static_cast<std::uint32_t>(size - static_cast<long>(formats::wavHeaderSize)));
    }
    std::fclose(file);
}

void Engine::releaseTables() {
    frontEnd_.rules.releaseRules();
    frontEnd_.prosody.releaseDiphoneList();
}

// Start-up failed past the library: nothing stays loaded.
bool Engine::failOpen(const std::string& why) {
    openFailure_ = why;
    releaseTables();
    library_.mbrola().close_MBR();
    library_.unloadMbrola();
    return false;
}

EngineSettings readEngineSettings() {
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
    return s;
}

EngineFactors factorsFor(int speed, int pitch) { return {(pitch + 11) / 11.0, 0.8 - speed / 15.0}; }

Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      readBuffer_(readSamples),
      chunkImage_(formats::wavHeaderSize + 2 * static_cast<std::size_t>(readSamples)) {}

Engine::~Engine() { engineClose(); }

bool Engine::ttsOpen(int /*voice*/, int speed, int pitch, const std::string& outputFile) {
    // Opened again without a close (a speed change): the old one is finished first.
    if (engineOpen()) engineClose();
    const EngineSettings& s = settings_;
    engineSetOutput(outputFile);
    bool opened = engineInit(s.voiceDatabase, s.ruleFile, s.exceptionFile, s.abbreviationFile, s.prosodyFile,
                             s.diphoneListFile);
    EngineFactors f = factorsFor(speed, pitch);
    engineSetFactors(f.pitch, f.duration);
    return opened;
}

bool Engine::ttsSpeak(const std::string& text) {
    lostVoice_.clear();
    if (!engineOpen()) {
        lostVoice_ = "the synthesizer library is not loaded";
        return false;
    }
    synthesizeText(text, output_, &lostVoice_);
    wakeUp();
    return lostVoice_.empty();
}

bool Engine::ttsBusy() {
    // No wake-up while it plays: the player's finished blocks wake a waiting loop, and
    // a message posted at every question would end every wait at once, so a loop
    // waiting for the end would never sleep. A key that stops it wakes it (ttsStop).
    if (console::keyAvailable()) {
        ttsStop();
        return false;
    }
    return engineBusy();
}

void Engine::ttsStop() {
    engineStop();
    wakeUp();
}

void Engine::ttsClose() {
    while (ttsBusy()) console::sleepPump(closeWaitMs);
    ttsStop();
    engineClose();
}

bool Engine::engineInit(const std::string& voiceDatabase, const std::string& ruleFile, const std::string& exceptionFile,
                        const std::string& abbreviationFile, const std::string& prosodyFile,
                        const std::string& diphoneListFile) {
    openFailure_.clear();
    if (!library_.loadMbrola()) {
        openFailure_ = platform::tr("the synthesizer library %s cannot be loaded, or lacks one of its %s calls",
                                   {mbrolaLibraryName(), std::to_string(mbrolaEntryPoints)});
        return false;
    }
    auto orDefault = [](const std::string& v, const char* d) { return v.empty() ? std::string(d) : v; };
    std::string voice = orDefault(voiceDatabase, defaultVoice);
    std::string rules = orDefault(ruleFile, "portug.nrl"), exceptions = orDefault(exceptionFile, "portug.exc");
    std::string abbreviations = orDefault(abbreviationFile, "portug.abr");
    std::string prosody = orDefault(prosodyFile, "portug.pro"), diphones = orDefault(diphoneListFile, "portug.dfn");

    std::string path = voicePath(voice);
    if (library_.mbrola().init_MBR(platform::hostPath(path).c_str()) < 0) {
        openFailure_ = platform::tr("the voice %s (%s) cannot be loaded: %s",
                                    {shown(voice), shown(path), library_.mbrolaErrorText()});
        library_.unloadMbrola();
        return false;
    }
    library_.mbrola().setNoError_MBR(1);
    releaseTables();
    if (!frontEnd_.rules.loadRuleFile(rules) || !frontEnd_.rules.loadExceptionFile(exceptions)) {
        lastError_ = fromUtf8("Erro na base de dados de português");
        return failOpen("the rules " + shown(rules) + " or the exceptions " + shown(exceptions) + " cannot be read");
    }
    if (!frontEnd_.abbreviations.loadAbbreviations(abbreviations)) {
        lastError_ = "Erro no arquivo de abreviaturas";
        return failOpen("the abbreviations " + shown(abbreviations) + " cannot be read");
    }
    if (!frontEnd_.prosody.loadProsody(prosody)) {
        lastError_ = fromUtf8("Erro no arquivo de prosódia");
        return failOpen("the prosody file " + shown(prosody) + " cannot be read");
    }
    if (!frontEnd_.prosody.loadDiphoneList(diphones)) {
        lastError_ = fromUtf8("Erro no arquivo de prosódia");
        return failOpen("the diphone list " + shown(diphones) + " cannot be read");
    }
    if (outputName_.empty()) return true;
    std::FILE* file = std::fopen(platform::hostPath(outputName_).c_str(), "wb");
    if (!file) return failOpen("the output file " + shown(outputName_) + " cannot be created");
    if (!writeHeader(file, 0)) {
        std::fclose(file);
        lastError_ = fromUtf8("Arquivo de saída não pode ser criado");
        return failOpen("the output file " + shown(outputName_) + " cannot be written");
    }
    output_ = file;
    return true;
}

bool Engine::engineSpeak(const std::string& text) {
    if (!engineOpen()) return false;
    return synthesizeText(text, output_);
}

bool Engine::engineBusy() const { return output_ ? false : audio::isWavPlaying(); }

void Engine::engineStop() {
    if (!output_) audio::stopWav();
}

void Engine::engineClose() {
    finishOutputFile();
    releaseTables();
    if (engineOpen()) library_.mbrola().close_MBR();
    library_.unloadMbrola();
}

}  // namespace tts
