#include "console/keyboard.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

#include "console/screen.h"
#include "formats/riff.h"
#include "platform/platform.h"

namespace console {

using namespace platform;

KeyQueue keyQueue;
SilenceHandler silenceHandler = nullptr;

namespace {

struct ExtendedKey {
    int virtualKey;
    std::uint8_t plain, withControl;
};
constexpr ExtendedKey extendedKeys[] = {
    {112, 59, 94},  {113, 60, 95},  {114, 61, 96},   {115, 62, 97},   {116, 63, 98},   {117, 64, 99},
    {118, 65, 100}, {119, 66, 101}, {120, 67, 102},  {121, 68, 103},  {122, 69, 104},  {123, 70, 105},
    {45, 82, 255},  {46, 83, 83},   {36, 71, 119},   {35, 79, 117},   {33, 73, 132},   {34, 81, 118},
    {38, 72, 113},  {40, 80, 114},  {37, 75, 115},   {39, 77, 116},
};

// Alt + letter gives the letter key's scan code; Alt + digit 120..129 (0 last).
constexpr std::uint8_t altLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::uint8_t altDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

// The character of each six-dot pattern: index = dots 1-3 in bits 0-2, dots 4-6 in bits 3-5.
constexpr std::uint8_t brailleTable[64] = {
    ' ', 'a', ',', 'b', '\'', 'k', ';', 'l',    //
    '^', 'c', 'i', 'f', 237,  'm', 's', 'p',    // dot 4
    '~', 'e', ':', 'h', '*',  'o', '!', 'r',    // dot 5
    172, 'd', 'j', 'g', 227,  'n', 't', 'q',    // dots 4 5
    253, 226, '?', 234, '-',  'u', '"', 'v',    // dot 6
    '{', 238, 245, 224, 243,  'x', 232, 231,    // dots 4 6
    '$', 251, 255, 252, '}',  'z', '=', 225,    // dots 5 6
    '_', 244, 'w', 239, '#',  'y', 250, 233,    // dots 4 5 6
};
constexpr std::uint8_t noCharacter = 254;
constexpr std::uint8_t spaceBit = 64;

struct BrailleState {
    int mode = 0;
    std::uint8_t chord = 0, held = 0;
    bool capitalNext = false, capsLock = false, numberMode = false;
};
BrailleState braille;

std::vector<std::uint8_t> toneImage;
bool tonePlaying = false;

bool controlAlone = false;    // Ctrl is down and no other key went down since
bool silencePending = false;  // Ctrl went up alone; keyAvailable acts on it
std::uint32_t stopCount = 0;   // stops of all sound so far

bool controlHeld() { return getKeyState(VK_CONTROL) < 0; }
bool altHeld() { return getKeyState(VK_MENU) < 0; }
bool shiftHeld() { return getKeyState(VK_SHIFT) < 0; }

void queueByte(std::uint8_t b) { keyQueue.bytes[keyQueue.count++] = b; }

const ExtendedKey* extendedKeyOf(int vk) {
    for (const ExtendedKey& k : extendedKeys)
        if (k.virtualKey == vk) return &k;
    return nullptr;
}

bool altCodeKey(int vk) { return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'); }

// A keyboard message reaches the handlers only when what it may queue fits: two bytes
// for an extended key or an Alt code, one for a character or a braille key release.
// Until then it waits in the message queue, so keys beyond the queue's 64 bytes are
// delayed, never lost.
bool fitsInQueue(const Message& m) {
    int room = keyQueueSize - keyQueue.count;
    int vk = static_cast<int>(m.wParam & 0xFF);
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (extendedKeyOf(vk) || ((m.keyState & MOD_MENU_DOWN) && altCodeKey(vk))) return room >= 2;
        return true;
    default: return room >= 1;
    }
}

std::uint8_t dotBit(int vk) {
    switch (vk) {
    case 'F': return 1;
    case 'D': return 2;
    case 'S': return 4;
    case 'J': return 8;
    case 'K': return 16;
    case 'L': return 32;
    case VK_SPACE: return spaceBit;
    default: return 0;
    }
}

void clearBrailleFlags() { braille.numberMode = braille.capitalNext = braille.capsLock = false; }

// Number and capital signs of mode 2; noCharacter when the chord was a sign.
std::uint8_t signProcessing(std::uint8_t c) {
    if (braille.numberMode) {
        if (c == '\'') c = '.';
        else if (c >= 'a' && c <= 'i') c = static_cast<std::uint8_t>('1' + (c - 'a'));
        else if (c == 'j') c = '0';
        else if (c == '~') braille.numberMode = false;
    }
    if ((braille.capitalNext || braille.capsLock) && c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 32);
    if (c == '#') {
        braille.numberMode = true;
        return noCharacter;
    }
    if (c == '{') {
        if (braille.capitalNext) braille.capsLock = true;
        braille.capitalNext = true;
        return noCharacter;
    }
    braille.capitalNext = false;
    return c;
}

void sound(std::uint16_t frequency, std::uint16_t milliseconds = 200) {
    startTone(frequency);
    sleepPump(milliseconds);
    stopTone();
}

// The refusal signal on the sound device: the pitch (one cycle in 8 samples at
// 11025 Hz) and length of the library's error beep.
void refusalTone() { sound(11025 / 8, 46); }

// ---- standard streams ----

class ConsoleOutput : public std::streambuf {
public:
    ConsoleOutput() { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        flushBuffer();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        flushBuffer();
        return 0;
    }

private:
    void flushBuffer() {
        auto n = static_cast<std::uint16_t>(pptr() - pbase());
        if (n) writeBlock(reinterpret_cast<const std::uint8_t*>(pbase()), n);
        setp(buffer_, buffer_ + sizeof buffer_);
        keyAvailable();   // opens the window and keeps it responsive during long output
    }
    char buffer_[128];
};

class ConsoleInput : public std::streambuf {
protected:
    int_type underflow() override {
        std::uint16_t n = readConsoleLine(reinterpret_cast<std::uint8_t*>(buffer_), sizeof buffer_);
        // The line arrives ending in carriage return and line feed; a text stream here
        // ends lines with the line feed alone, so line reads see the bare line.
        if (n >= 2 && buffer_[n - 2] == '\r' && buffer_[n - 1] == '\n') buffer_[--n - 1] = '\n';
        setg(buffer_, buffer_, buffer_ + n);
        return n ? traits_type::to_int_type(buffer_[0]) : traits_type::eof();
    }

private:
    char buffer_[128];
};

// Never destroyed: the standard streams flush into them while the program ends.
ConsoleOutput& consoleOutputBuffer = *new ConsoleOutput;
ConsoleInput& consoleInputBuffer = *new ConsoleInput;

}  // namespace

void resetKeyboard() {
    keyQueue = KeyQueue{};
    controlAlone = silencePending = false;
    setKeyboardGate(fitsInQueue);
    braille = BrailleState{};
    if (tonePlaying) stopSoundLoop();
    tonePlaying = false;
    toneImage.clear();
}

int brailleMode() { return braille.mode; }

bool keyAvailable() {
    openConsole();
    pumpMessages();
    // Acted on here, outside the message handlers, where a key would be seen too.
    if (silencePending) {
        silencePending = false;
        noteSpeechStopped();
        if (silenceHandler) silenceHandler();
    }
    return keyQueue.count > 0;
}

std::uint32_t speechStops() {
    keyAvailable();
    return stopCount;
}

void noteSpeechStopped() { ++stopCount; }

std::uint8_t getKey() {
    if (!keyAvailable()) {
        setWaitingForKey(true);
        do waitMessage();
        while (!keyAvailable());
        setWaitingForKey(false);
    }
    std::uint8_t b = keyQueue.bytes[0];
    --keyQueue.count;
    std::memmove(keyQueue.bytes, keyQueue.bytes + 1, keyQueue.count);
    return b;
}

void sleepPump(std::uint16_t milliseconds) {
    sleepMs(milliseconds);
    pumpMessages();
    pumpWindowMessages();
}

std::uint16_t readConsoleLine(std::uint8_t* buffer, std::uint16_t capacity) {
    int n = 0;
    for (;;) {
        std::uint8_t b = getKey();
        if (b == 8 && n > 0) {
            --n;
            writeChar(8);
        } else if (b >= 32 && n < capacity - 2) {
            buffer[n++] = b;
            writeChar(b);
        }
        if (b == 13) break;
    }
    // A buffer too small for the line end keeps what fits instead of writing past it.
    int end = n;
    if (end < capacity) buffer[end++] = 13;
    if (end < capacity) buffer[end++] = 10;
    writeChar(13);
    writeChar(10);
    return static_cast<std::uint16_t>(end);
}

void noteKeyMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    bool control = (wParam & 0xFF) == VK_CONTROL;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // A held Ctrl repeats its key-down (bit 30: it was down already); that neither
        // starts nor ends its being alone.
        bool repeat = (static_cast<std::uint32_t>(lParam) & 0x40000000u) != 0;
        controlAlone = control && (controlAlone || !repeat);
    } else if (control) {
        if (controlAlone) silencePending = true;
        controlAlone = false;
    }
}

void onCharMessage(WParam wParam) {
    auto c = static_cast<std::uint8_t>(wParam & 0xFF);
    if (braille.mode != 0 && (c == ' ' || (c < 128 && std::isalpha(c)))) return;
    if (keyQueue.count >= keyQueueSize) return;
    if (controlHeld()) {
        if (c == 8) c = 127;
        else if (c == 13) c = 10;
    }
    queueByte(c);
}

void onKeyDownMessage(WParam wParam) {
    int vk = static_cast<int>(wParam & 0xFF);
    if (breakCheck && vk == VK_CANCEL) {
        destroyCaret();
        exitProgram(255);
    }
    bool alt = altHeld(), ctrl = controlHeld();
    if (alt) {
        if (ctrl && vk == VK_F12) return setBrailleMode(0);
        if (ctrl && vk == VK_F11) return setBrailleMode(braille.mode + 1);
        if (altCodeKey(vk)) {
            if (keyQueue.count <= keyQueueSize - 2) {
                queueByte(0);
                queueByte(vk >= 'A' ? altLetterCodes[vk - 'A'] : altDigitCodes[vk - '0']);
            }
            return;
        }
    } else if (ctrl && shiftHeld() && (vk == VK_F11 || vk == VK_F12)) {
        // The desktop takes Ctrl+Alt+F-keys for itself; the same switches on Ctrl+Shift.
        return setBrailleMode(vk == VK_F12 ? 0 : braille.mode + 1);
    }
    if (!ctrl && braille.mode != 0) {
        if (std::uint8_t bit = dotBit(vk)) {
            braille.chord |= bit;
            braille.held |= bit;
            return;
        }
    }
    if (keyQueue.count > keyQueueSize - 2) return;
    if (const ExtendedKey* k = extendedKeyOf(vk)) {
        queueByte(0);
        if (ctrl) queueByte(k->withControl);
        else if (vk == VK_INSERT && shiftHeld()) queueByte(254);
        else queueByte(k->plain);
    }
}

bool onBrailleKeyUp(WParam wParam) {
    int vk = static_cast<int>(wParam & 0xFF);
    if (controlHeld() || !(vk == VK_SPACE || (vk >= 'A' && vk <= 'Z'))) {
        clearBrailleFlags();
        return false;
    }
    braille.held &= static_cast<std::uint8_t>(~dotBit(vk));
    if (braille.held != 0) return true;
    std::uint8_t c;
    if (braille.chord < spaceBit) {
        c = brailleTable[braille.chord];
        if (braille.mode == 2) c = signProcessing(c);
    } else if (braille.chord == spaceBit) {
        c = ' ';
        clearBrailleFlags();
    } else {
        c = brailleTable[braille.chord & 63] & 31;
        clearBrailleFlags();
    }
    if (c != noCharacter && keyQueue.count < keyQueueSize) queueByte(c);
    braille.chord = 0;
    return true;
}

void setBrailleMode(int mode) {
    if (mode > 2) mode = 1;
    if (mode != 0 && !keyUpSupported()) {
        // Chords need key releases, which a terminal never reports. The refusal is
        // heard on the sound device too: many keep the terminal's bell off.
        messageBeep(0);
        refusalTone();
        return;
    }
    if (mode == 0) {
        braille.chord = braille.held = 0;
        clearBrailleFlags();
        if (braille.mode != 0) sound(100);
    } else {
        sound(800);
        sound(mode == 1 ? 1600 : 400);
    }
    braille.mode = mode;
}

void startTone(std::uint16_t frequency) {
    stopTone();
    if (frequency == 0) return;
    constexpr int rate = 11025;
    toneImage.assign(44 + rate + 2, 0);
    std::uint8_t* image = toneImage.data();
    int period = rate / frequency, half = period / 2;
    std::uint32_t length = 0;
    for (std::uint32_t j = 0;; ++j) {
        int start = 44 + static_cast<int>((j * rate) / frequency);
        if (start > rate - period) {
            image[start - 1] = 128;
            length = static_cast<std::uint32_t>(start - 44);
            break;
        }
        std::memset(image + start, 96, half + 1);
        std::memset(image + start + half, 160, period - half + 1);
    }
    formats::buildWavHeader(image, length, rate, 8, 1);
    toneImage.resize(44 + length);
    playSoundLoop(toneImage);
    tonePlaying = true;
}

void stopTone() {
    if (!tonePlaying) return;
    stopSoundLoop();
    tonePlaying = false;
    toneImage.clear();
}

void bindStandardStreams() {
    static std::streambuf* originalOutput = std::cout.rdbuf();
    static std::streambuf* originalInput = std::cin.rdbuf();
    // A program that returns from main instead of closing the console flushes the
    // streams after the console's state is gone: hand them back before that.
    static bool unbindAtExit = std::atexit([] {
        std::cout.flush();
        std::cout.rdbuf(originalOutput);
        std::cin.rdbuf(originalInput);
    }) == 0;
    (void)unbindAtExit;
    std::cout.rdbuf(&consoleOutputBuffer);
    std::cout.setf(std::ios::unitbuf);   // every write operation shows at once
    std::cin.rdbuf(&consoleInputBuffer);
}

}  // namespace console
