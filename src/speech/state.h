// The speech front-end's shared state: which speech path is in use, the waiting and
// stopping flags, and the directories sounds are found in. One instance per process;
// the speech control sets it up, every layer of the front-end reads it.
#pragma once

#include <string>

namespace speech {

extern bool serverActive;      // a speech server was opened by speechInit
extern int serverType;         // 3, 4, 5 or 54
extern bool waitPending;       // the next recorded sound first waits for earlier speech
extern bool speechStopped;     // set by stopSpeech; the text speaker ends its loop
extern bool echoTyped;         // the line editor speaks each typed character
extern std::string soundDir;   // named sounds, with a trailing separator unless empty
extern std::string lettersDir; // sounds whose names begin with '_'
// The current directory when the front-end started, without a trailing separator
// (the root directory is kept as the empty text). Never changes afterwards.
extern std::string startDir;

// Notes the start directory (once; later calls keep the first one).
void captureStartDirectory();
bool startDirectoryCaptured();
// Sets it outright (tests; a host that starts elsewhere). A trailing separator is dropped.
void setStartDirectory(const std::string& directory);

}  // namespace speech
