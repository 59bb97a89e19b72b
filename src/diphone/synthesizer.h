// The diphone synthesizer: speaks phonetic strings by joining recorded units from a
// database of 11025 Hz, 8-bit mono samples. Each of the five speeds has its own
// settings (database, cut of unstressed units, pause between words, the player's
// rapid and cut-speech switches, the front-end's punctuation pauses).
//
// Its letters directory is also where character sounds, number words and telephone
// tones are found.
#pragma once

#include <string>

namespace diphone {

// Reads the "SINTETIZADOR" settings of speed 1..5.
void applySpeedSettings(int speed);
// 0 on success; 1 when a directory is missing or the index or data file cannot be
// opened; 2 when the rule or exception file cannot be loaded.
int openDiphoneDatabase();
void closeDiphoneDatabase();
// Speaks a phonetic string; returns when it has been played or a key stopped it.
void speakPhonetic(const std::string& phonetic, int mode);

const std::string& databaseName();
// The directories as configured now (what opening will use), with a trailing separator.
std::string configuredLettersDirectory();
std::string configuredDiphoneDirectory();
// With a trailing separator.
const std::string& lettersDirectory();

struct SpeedSettings {
    int cut = 400;        // samples cut from the end of unstressed units
    int keep = 0;         // fewest samples left after that cut
    int wordPause = 100;  // samples of silence between words
    std::string letters;  // the speed's own recordings (LETRASn), said at its rate; empty: none
};
const SpeedSettings& speedSettings();
// Whether the open database holds a unit of that (upper-case) name.
bool unitExists(const std::string& name);

}  // namespace diphone
