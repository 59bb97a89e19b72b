// What every layer needs to know about sound: is anything sounding, wait for it, cut
// it off, the two signal sounds (a click for a successful move, a beep for an edge or
// a refusal) and one recorded word. Below the speech control, the diphone
// synthesizer and the recorded vocabulary, so none of them includes another.
//
// A queued key always silences everything: isSpeaking stops all sound and answers
// false, and the key stays queued for the next reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sound {

bool isSpeaking();
// Calls isSpeaking; while it is true sleeps until the next message and asks again.
void waitWhileSpeaking();
// When waitPending is set: waits while speaking, then clears it.
void waitSpeech();
// Stops all sound and server speech at once; wakes any wait for messages.
void stopSpeech();
// waitSpeech, plays the in-memory WAV image, waits while speaking.
void playImageAndWait(const std::uint8_t* image, std::size_t size);
void speakClick();
// Discards queued keys, then beeps.
void speakBeep();

// Starts a recorded sound file (a code page 1252 path) without waiting for it. One
// that is missing or damaged is a missingSound.
void playSoundFile(const std::string& path);
// A sound of the voice that could not be read (a recording gone, a database cut
// short): the error beep in its place, keys left queued, and the first time for
// each `what` (a file, code page 1252) a line on standard error.
void missingSound(const std::string& what);
// A named sound, after earlier speech: names beginning with '_' from lettersDir,
// others from soundDir.
void playWord(const std::string& name);

// Module start-up: a new speech state (its start values, the click built) and a new
// WAV player, the start directory noted. A test world starts with this too.
void startUpSound();

}  // namespace sound
