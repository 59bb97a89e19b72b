// The shared speech state: which speech path is in use, the waiting and stopping
// flags, the directories sounds are found in, and the pauses after punctuation. One
// object per process, made afresh at start-up; the speech control fills it in when
// speech starts, every layer above reads it.
#pragma once

#include <string>

#include "servers/dispatch.h"
#include "sound/pauses.h"

namespace sound {

struct SpeechState {
    bool serverActive = false;      // a speech server was opened by speechInit
    int serverType = servers::kind::engineModes;   // one of servers::kind
    bool waitPending = true;        // the next recorded sound first waits for earlier speech
    bool speechStopped = false;     // set by stopSpeech; the text speaker ends its loop
    bool echoTyped = true;          // the line editor speaks each typed character
    std::string soundDir;           // named sounds, with a trailing separator unless empty
    std::string lettersDir;         // sounds whose names begin with '_'
    PunctuationPauses punctuationPauses;
};

SpeechState& state();

}  // namespace sound
