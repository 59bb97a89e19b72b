// kalimo speak and kalimo numbers: text through the speech front-end, and number words.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "audio/wav_player.h"
#include "cli/command.h"
#include "console/screen.h"
#include "formats/codepage.h"
#include "platform/platform.h"
#include "platform/wave_out.h"
#include "servers/dispatch.h"
#include "speech/control.h"
#include "speech/speaking.h"
#include "vocabulary/numbers.h"

namespace cli {

namespace {
int speak(const Invocation& in);
int numbers(const Invocation& in);
int voices(const Invocation& in);

const Command speakCommand{"speak", trLater("TEXT [-w OUT.wav] [--speed N] [--server KIND]"),
                           trLater("speaks TEXT as the talking console does, on the sound device or, with -w, into "
                           "OUT.wav (written at once, in virtual time); --speed 1..5 instead of the configured one; "
                           "--server through the speech server of that kind (\"TIPOSAPI\") with the configured "
                           "\"SERVFALA\" voice, speed and pitch"),
                           &speak};
const Command voicesCommand{"voices", trLater("KIND"),
                            trLater("lists the voices of the speech server of that kind (\"TIPOSAPI\": 5, 54, or 4 and any "
                            "other) with the numbers \"VOZ\" takes"),
                            &voices};
const Command numbersCommand{"numbers", "N", trLater("prints the Portuguese words that N (0 to 4294967295) is read with"),
                             &numbers};
const Registration registeredSpeak(speakCommand);
const Registration registeredNumbers(numbersCommand);
const Registration registeredVoices(voicesCommand);

bool serverKind(const std::string& text, int& kind) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || n < 0 || n > 99999) return false;
    kind = static_cast<int>(n);
    return true;
}


int speak(const Invocation& in) {
    std::string text, output;
    int speed = 0, kind = -1;
    bool haveText = false;
    for (std::size_t i = 0; i < in.args.size(); ++i) {
        const std::string& a = in.args[i];
        if (a == "-w") {
            if (++i >= in.args.size()) return usageError(speakCommand, tr("-w needs a file name"));
            output = in.args[i];
        } else if (a == "--speed") {
            if (++i >= in.args.size()) return usageError(speakCommand, tr("--speed needs 1 to 5"));
            char* end = nullptr;
            long n = std::strtol(in.args[i].c_str(), &end, 10);
            if (!end || *end || n < 1 || n > 5) return usageError(speakCommand, tr("--speed needs 1 to 5"));
            speed = static_cast<int>(n);
        } else if (a == "--server") {
            if (++i >= in.args.size() || !serverKind(in.args[i], kind))
                return usageError(speakCommand, tr("--server needs a server kind (5, 54, 4, ...)"));
        } else if (!haveText) {
            text = a;
            haveText = true;
        } else {
            return usageError(speakCommand, tr("give the text as one argument (in quotes)"));
        }
    }
    if (!haveText) return usageError(speakCommand, tr("what should be said?"));
    if (!startSoundOutput(in, output, false)) return 2;
    console::startUp();
    speech::startUp();
    if (int code = speech::startSpeech(speed, ""); code != 0) {
        std::fprintf(stderr, "kalimo speak: %s\n", speech::speechFailureReason(code).c_str());
        platform::messageBeep(platform::MB_ICONHAND);
        platform::exitProgram(1);
    }
    if (kind >= 0) speech::openServer(kind);   // or says why the built-in voice speaks
    speech::speakText(formats::utf8ToCp1252(text, ' '));   // what the code page cannot hold is left out
    speech::speechDone();
    audio::resetWavPlayer();   // closes the output file
    // Nothing heard is no success; why is on stderr already.
    platform::exitProgram(platform::soundCardMissing().empty() ? 0 : 1);
}

int voices(const Invocation& in) {
    int kind = 0;
    if (in.args.size() != 1 || !serverKind(in.args[0], kind)) return usageError(voicesCommand, tr("one server kind"));
    std::vector<std::string> names = servers::serverVoices(kind);
    if (names.empty()) {
        std::fprintf(stderr, tr("kalimo voices: the speech server of kind %d is not there (%s)\n"), kind,
                     servers::serverOpenFailure(kind).c_str());
        return 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) std::printf("%zu %s\n", i + 1, names[i].c_str());
    return 0;
}

int numbers(const Invocation& in) {
    if (in.args.size() != 1) return usageError(numbersCommand, tr("one number"));
    const std::string& a = in.args[0];
    errno = 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(a.c_str(), &end, 10);
    if (a.empty() || a[0] == '-' || !end || *end || errno == ERANGE || n > 4294967295ULL)
        return usageError(numbersCommand, tr("'%s' is not a whole number from 0 to 4294967295", {a}));
    std::printf("%s\n", formats::cp1252ToUtf8(vocabulary::numberToWords(static_cast<std::uint32_t>(n))).c_str());
    return 0;
}
}  // namespace

}  // namespace cli
