// The shared speech state: which speech path is in use, the waiting and stopping
// flags, the directories sounds are found in, the pauses after punctuation, the click,
// and what the front-end keeps between calls. One object per process, made afresh at
// start-up (startUpSound, with a new WAV player beside it); the speech control fills it
// in when speech starts, every layer above reads it. A new object is a new world: tests
// need no reset of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "servers/dispatch.h"
#include "sound/pauses.h"

namespace sound {

// The click: the 44-byte header, 65 bytes of noise (drawn from a fixed seed, so every
// click of every run sounds the same) and 192 of silence; the click plays the first 256.
std::vector<std::uint8_t> makeClickSound();

struct SpeechState {
    bool serverActive = false;      // a speech server was opened by speechInit
    int serverType = servers::kind::engineModes;   // one of servers::kind
    bool waitPending = true;        // the next recorded sound first waits for earlier speech
    bool speechStopped = false;     // set by stopSpeech; the text speaker ends its loop
    bool echoTyped = true;          // the line editor speaks each typed character
    std::string soundDir;           // named sounds, with a trailing separator unless empty
    std::string lettersDir;         // sounds whose names begin with '_'
    PunctuationPauses punctuationPauses;
    std::vector<std::uint8_t> clickSound = makeClickSound();
    std::set<std::string> missingSounds;   // told on standard error once each
    std::string phoneticText;       // of the last word run spoken
    std::string searchText;         // the screen review's, kept from one review to the next
    // Test hook: sees every text the screen review hands to speakText (spelled false)
    // or spellText (spelled true), before it is said. Never set outside tests.
    std::function<void(bool spelled, const std::string& text)> reviewSpeechObserver;
};

SpeechState& state();

}  // namespace sound
