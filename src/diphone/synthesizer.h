// The diphone synthesizer: speaks phonetic strings by joining recorded units from a
// database of 11025 Hz, 8-bit mono samples. Each of the five speeds has its own
// settings (database, cut of unstressed units, pause between words, the player's
// rapid and cut-speech switches, the front-end's punctuation pauses).
//
// Its letters directory is also where character sounds, number words and telephone
// tones are found.
#pragma once

#include <memory>
#include <random>
#include <string>

namespace diphone {

struct SpeedSettings {
    int cut = 400;        // samples cut from the end of unstressed units
    int keep = 0;         // fewest samples left after that cut
    int wordPause = 100;  // samples of silence between words
    std::string letters;  // the speed's own recordings (LETRASn), said at its rate; empty: none
};

struct OpenDatabase;   // the index, the data file, the translator and the output image

// One diphone voice: the speed's settings and, from its opening to its closing, its
// database, its translator (rules and exceptions of the diphone directory) and its
// output image. Closing lets all of that go; the next opening loads them afresh.
class DiphoneSynthesizer {
public:
    DiphoneSynthesizer();
    ~DiphoneSynthesizer();
    DiphoneSynthesizer(const DiphoneSynthesizer&) = delete;
    DiphoneSynthesizer& operator=(const DiphoneSynthesizer&) = delete;

    // Reads the "SINTETIZADOR" settings of speed 1..5.
    void applySpeedSettings(int speed);
    // 0 on success; 1 when a directory is missing or the index or data file cannot be
    // opened; 2 when the rule or exception file cannot be loaded.
    int openDiphoneDatabase();
    void closeDiphoneDatabase();
    // Speaks a phonetic string; returns when it has been played or a key stopped it.
    void speakPhonetic(const std::string& phonetic, int mode);
    // The phonetic string of a text, by the rules and exceptions opened with the voice.
    std::string translateText(const std::string& text) const;

    const std::string& databaseName() const { return name_; }
    // With a trailing separator: where the last opening found the letters.
    const std::string& lettersDirectory() const { return letters_; }
    const SpeedSettings& speedSettings() const { return settings_; }
    // Whether the open database holds a unit of that (upper-case) name.
    bool unitExists(const std::string& name) const;

private:
    std::string name_ = "DIFONES2";
    SpeedSettings settings_;
    std::string letters_;
    std::minstd_rand noise_{88};   // the bursts that stand in for missing units
    std::unique_ptr<OpenDatabase> open_;
};

// The voice the speech layer speaks with: speechInit applies its speed and opens it,
// speechDone closes it. The operations below are this voice's.
DiphoneSynthesizer& builtInVoice();
// A run's start (and a new test world's): a voice of the start-up settings, not open.
void startUpBuiltInVoice();

void applySpeedSettings(int speed);
int openDiphoneDatabase();
void closeDiphoneDatabase();
void speakPhonetic(const std::string& phonetic, int mode);
std::string translateText(const std::string& text);
const std::string& databaseName();
const std::string& lettersDirectory();
const SpeedSettings& speedSettings();
bool unitExists(const std::string& name);

// The directories as configured now (what opening will use), with a trailing separator.
std::string configuredLettersDirectory();
std::string configuredDiphoneDirectory();

}  // namespace diphone
