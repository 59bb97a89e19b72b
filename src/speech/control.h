// Start and end of speech: the speed, the sound directories, the diphone database
// and an optional speech server, from KALIMO.INI.
#pragma once

#include <string>

namespace speech {

// Module start-up, before the program's own code: a new speech state and WAV player
// (the click built), the start directory noted. Every test world starts with it too.
void startUp();

// speed 0 takes "VELOCIDADE" of "TRADUTOR"; anything outside 1..5 becomes 3. A
// database that cannot be opened is reported on the screen and on standard error
// with the error beep; after ENTER the program ends with exit code 1.
void speechInit(int speed, const std::string& soundDirectory);
// speechInit without the ending: 0, or the database's code (1: a folder, the index or
// the data file; 2: the rules or exceptions) with nothing opened.
int startSpeech(int speed, const std::string& soundDirectory);
// What is missing for that code and where the settings came from (UTF-8, one line).
std::string speechFailureReason(int code);
// Lets the last words finish (a key cuts them short), stops all sound, closes the
// server and the database.
void speechDone();
// Opens the speech server of that kind with the configured "SERVFALA" voice, speed and
// pitch, in place of any server open now; false when it cannot be opened: then the
// built-in voice says once that the chosen voice is not there and that it speaks
// instead, and standard error says why.
bool openServer(int kind);
// Leaves a server that stopped working while in use (see servers::serverFailure):
// the built-in voice says so once and speaks from then on; standard error says why.
void leaveFailedServer();

}  // namespace speech
