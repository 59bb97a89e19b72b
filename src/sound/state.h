// The shared speech state: which speech path is in use, the waiting and stopping
// flags, the directories sounds are found in, and the pauses after punctuation. One
// instance per process; the speech control sets it up, every layer above reads it.
#pragma once

#include <string>

namespace sound {

extern bool serverActive;      // a speech server was opened by speechInit
extern int serverType;         // one of servers::kind
extern bool waitPending;       // the next recorded sound first waits for earlier speech
extern bool speechStopped;     // set by stopSpeech; the text speaker ends its loop
extern bool echoTyped;         // the line editor speaks each typed character
extern std::string soundDir;   // named sounds, with a trailing separator unless empty
extern std::string lettersDir; // sounds whose names begin with '_'
}  // namespace sound
