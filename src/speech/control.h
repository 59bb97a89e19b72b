// Start and end of speech: the speed, the sound directories, the diphone database
// and an optional speech server, from KALIMO.INI.
#pragma once

#include <string>

namespace speech {

// Module start-up, before the program's own code: state, click, start directory.
void startUp();

// speed 0 takes "VELOCIDADE" of "TRADUTOR"; anything outside 1..5 becomes 3. A
// database that cannot be opened is reported on screen and ends the program.
void speechInit(int speed, const std::string& soundDirectory);
// Lets the last words finish (a key cuts them short), stops all sound, closes the
// server and the database.
void speechDone();
// Opens the speech server of that kind with the configured "SERVFALA" voice, speed and
// pitch, in place of any server open now; false (the built-in voice speaks) when it
// cannot be opened.
bool openServer(int kind);

}  // namespace speech
