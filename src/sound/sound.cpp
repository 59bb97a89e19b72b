/*
 * Plays recorded and built-in sounds and decides when the program waits for them. Waiting means
 * polling isSpeaking between messages, and that poll also looks for a queued key, so a key press
 * ends a wait by silencing what is playing. The flag waitPending in the shared state makes the
 * next sound wait for earlier speech once; waitSpeech clears it. The image, click and beep players
 * return after their sound has ended, while playSoundFile and playWord only start theirs.
 */
#include "sound/sound.h"

#include <cstdio>
#include <vector>

#include "audio/wav_player.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "formats/codepage.h"
#include "platform/platform.h"
#include "servers/dispatch.h"
#include "settings/start_directory.h"
#include "sound/state.h"
#include "platform/translation.h"

namespace sound {

namespace {
constexpr int rate = 11025;
constexpr std::uint32_t wakeUpMessage = 1123;
}  // namespace

// Ctrl pressed and released alone stops all sound, as a key does, leaving no key.
[[maybe_unused]] const bool silenceInstalled = (console::silenceHandler = stopSpeech, true);

void startUpSound() {
    // Assigned in place, so references obtained from state() stay valid and see the start values.
    state() = SpeechState{};
    audio::startUpWavPlayer();
    servers::startUpServers();
    settings::captureStartDirectory();
}

bool isSpeaking() {
    if (console::keyAvailable()) {
        stopSpeech();
        return false;
    }
    if (state().serverActive) return audio::isWavPlaying() || servers::serverBusy(0);
    return audio::isWavPlaying();
}

void waitWhileSpeaking() {
    while (isSpeaking()) platform::waitMessage();
}

void waitSpeech() {
    if (!state().waitPending) return;
    waitWhileSpeaking();
    state().waitPending = false;
}

void stopSpeech() {
    // Counted first: whatever is still making its sound in pieces sees it at its next
    // piece, even one that this stop reaches through the server below.
    console::noteSpeechStopped();
    audio::stopWav();
    state().speechStopped = true;
    const SpeechState& now = state();
    // A ttsEngine server is told to stop even when it reports itself idle, the other kinds only
    // while busy.
    if (now.serverActive && (servers::serverBusy(0) || now.serverType == servers::kind::ttsEngine)) servers::serverStop();
    // waitWhileSpeaking may be asleep in waitMessage; the posted message wakes it to ask again.
    if (console::consoleWindow) platform::postMessage(console::consoleWindow, wakeUpMessage, 0, 0);
}

void playImageAndWait(const std::uint8_t* image, std::size_t size) {
    waitSpeech();
    audio::playWavBuffer(image, size);
    waitWhileSpeaking();
}

void speakClick() {
    waitSpeech();
    bool cut = audio::wavSwitches().wavCutSpeech;
    audio::wavSwitches().wavCutSpeech = false;   // the click's silent tail must stay as it is
    std::vector<std::uint8_t>& click = state().clickSound;
    // 256 samples at 11025 a second last about 23 ms.
    formats::buildWavHeader(click.data(), 256, rate, 8, 1);
    audio::playWavBuffer(click.data(), formats::wavHeaderSize + 256);
    waitWhileSpeaking();
    audio::wavSwitches().wavCutSpeech = cut;
}

namespace {
void playBeep() {
    static constexpr std::uint8_t cycle[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    // 512 samples hold 64 cycles of eight: a tone near 1378 Hz for about 46 ms.
    std::vector<std::uint8_t> image(formats::wavHeaderSize + 512);
    for (int i = 0; i < 512; ++i) image[formats::wavHeaderSize + i] = cycle[i % 8];
    image.back() = 128;
    formats::buildWavHeader(image.data(), 512, rate, 8, 1);
    audio::playWavBuffer(image);
    waitWhileSpeaking();
}
}  // namespace

void speakBeep() {
    waitSpeech();
    // Type-ahead must not cut the refusal short.
    while (console::keyAvailable()) console::getKey();
    playBeep();
}

void missingSound(const std::string& what) {
    if (state().missingSounds.insert(what).second)
        std::fprintf(stderr, platform::tr("%s: the voice's sound %s is missing or cannot be read; a beep is heard instead\n"),
                     platform::programLabel(), formats::cp1252ToUtf8(what).c_str());
    waitSpeech();
    // With a key queued, isSpeaking would cut the beep at once, so none is started.
    if (!console::keyAvailable()) playBeep();
}

void playSoundFile(const std::string& path) {
    if (audio::playWavFile(path) < 0) missingSound(path);
}

void playWord(const std::string& name) {
    waitSpeech();
    // The name "_DEL" becomes lettersDir + "_DEL.wav".
    playSoundFile((!name.empty() && name[0] == '_' ? state().lettersDir : state().soundDir) + name + ".wav");
}

}  // namespace sound
