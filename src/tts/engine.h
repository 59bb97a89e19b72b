// The Portuguese TTS engine as a speech server: settings, start-up with the
// synthesizer library and the five data files, speaking, and file mode.
//
// Settings ("QUIRATTS" of KALIMO.INI: MBROLA_DB, DIR, BASE) are read when an engine
// is made, that is each time a server opens it. Without DIR the data files lie where
// the registry entry of the voice "BR4" points (its directory); without MBROLA_DB the
// voice is "br4", found by its registry entry; without BASE the files are named
// "portug".
//
// ttsOpen loads the library, the voice and the data files and, when an output file
// is named, speaks into it (file mode: a 16000 Hz 16-bit mono WAV, its header
// completed at ttsClose) instead of the sound device. Any failure leaves nothing
// loaded and nothing open. ttsSpeak synthesizes the text and hands the sound to the
// WAV player as it comes, so speech starts before the end is synthesized; once it is
// stopped (a key, Ctrl alone, a stop of all sound) the rest is neither synthesized
// nor handed over. ttsBusy is true while it plays, and a key waiting stops it at
// once. ttsSpeak and ttsStop end by posting the wake-up message to the console window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tts/engine_lines.h"
#include "tts/mbrola_binding.h"

namespace tts {

constexpr std::uint32_t engineWakeUpMessage = 2980;
constexpr std::uint32_t engineSampleRate = 16000;

struct EngineSettings {
    std::string voiceDatabase;   // the registry name of the voice
    std::string dataDirectory;   // ends with a separator
    std::string baseName;
    std::string ruleFile, exceptionFile, abbreviationFile, prosodyFile, diphoneListFile;
};

// The settings as KALIMO.INI and the registry give them now.
EngineSettings readEngineSettings();

// Pitch factor (pitch + 11) / 11 and duration factor 0.8 - speed / 15: speed 0 to 10
// (faster speech, shorter phonemes), pitch -11 to 11 (0 the voice's own).
struct EngineFactors {
    double pitch = 1.0, duration = 1.0;
};
EngineFactors factorsFor(int speed, int pitch);

// One engine: its settings, the library and voice it loaded, its data files' tables,
// its output and factors, and why it last failed. A speech server makes one when it
// opens the engine and lets it go when it closes it, so nothing of one open is left
// for the next; letting it go closes at once whatever is still open.
class Engine {
public:
    // The settings are read when the engine is made, unless given.
    explicit Engine(EngineSettings settings = readEngineSettings());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineSettings& engineSettings() const { return settings_; }

    // The speech-server operations. `voice` is not used: the voice is the settings'.
    bool ttsOpen(int voice, int speed, int pitch, const std::string& outputFile);
    // False when the engine's voice could no longer be read while it spoke (its file
    // cut short or changed since it was opened): ttsLostVoice says why. A text with
    // lines the voice refuses is still spoken as well as it can be, and is true.
    bool ttsSpeak(const std::string& text);
    const std::string& ttsLostVoice() const { return lostVoice_; }
    bool ttsBusy();
    void ttsStop();
    // Lets the speech finish (a key cuts it short), then closes everything.
    void ttsClose();

    // The engine's core.
    bool engineInit(const std::string& voiceDatabase, const std::string& ruleFile, const std::string& exceptionFile,
                    const std::string& abbreviationFile, const std::string& prosodyFile,
                    const std::string& diphoneListFile);
    void engineSetOutput(const std::string& outputFile) { outputName_ = outputFile; }
    void engineSetFactors(double pitchFactor, double durationFactor) { factors_ = {pitchFactor, durationFactor}; }
    EngineFactors engineFactors() const { return factors_; }
    // True when every line was accepted and, in file mode, every sample written.
    bool engineSpeak(const std::string& text);
    bool engineBusy() const;
    void engineStop();
    void engineClose();
    bool engineOpen() const { return library_.mbrolaLoaded(); }
    bool engineFileMode() const { return output_ != nullptr; }
    // The tables of the data files it loaded (empty while it is not open).
    const FrontEnd& engineTables() const { return frontEnd_; }

    // Why the last start-up failed on a data file or the output file (code page
    // 1252); kept, never shown.
    const std::string& engineLastError() const { return lastError_; }
    // Why the last start-up failed, whatever the step (UTF-8, one line, for a log or
    // a message); "" after a start-up that worked.
    const std::string& engineOpenFailure() const { return openFailure_; }

    // Synthesis and sound of one text with the engine's factors (tts/synthesis.h):
    // `file` null speaks on the sound device. True when every line was accepted and
    // every write succeeded. When the library says its voice can no longer be read,
    // `voiceLost` (when given) gets its reason.
    bool synthesizeText(const std::string& text, std::FILE* file, std::string* voiceLost = nullptr);

private:
    void finishOutputFile();
    void releaseTables();
    bool failOpen(const std::string& why);

    EngineSettings settings_;
    MbrolaLibrary library_;
    FrontEnd frontEnd_;
    std::string outputName_;
    std::FILE* output_ = nullptr;   // file mode while open
    EngineFactors factors_;
    std::string lastError_, openFailure_;
    std::string lostVoice_;   // why the voice could no longer be read while speaking
    // The synthesizer's read buffer and the chunk's image, made with the engine: every
    // utterance reuses them, so the first chunk does not wait for them to be allocated.
    std::vector<short> readBuffer_;
    std::vector<std::uint8_t> chunkImage_;
};

}  // namespace tts
