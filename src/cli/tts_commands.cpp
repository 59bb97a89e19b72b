// kalimo preprocess and kalimo pho: what the Portuguese engine makes of a text, the
// rewritten text and the phoneme lines its synthesizer would get, in the form the
// synthesizer reads, so that they can be fed to it by hand. kalimo tts: the text
// spoken by the engine, as the speech server of kind 3 speaks it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "console/screen.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/wave_out.h"
#include "tts/engine.h"
#include "tts/engine_lines.h"

namespace cli {

namespace {
int preprocess(const Invocation& in);
int pho(const Invocation& in);
int speakTts(const Invocation& in);

const Command preprocessCommand{"preprocess", trLater("TEXT [--data DIR]"),
                                trLater("prints TEXT as the Portuguese engine rewrites it: numbers, symbols and "
                                "abbreviations in words"),
                                &preprocess};
const Command phoCommand{"pho", trLater("TEXT [--speed N] [--pitch N] [--data DIR]"),
                         trLater("prints the phoneme lines (durations in ms, pitch targets in Hz) the Portuguese engine "
                         "would give its synthesizer for TEXT; speed 0 to 10, pitch -11 to 11"),
                         &pho};
const Command ttsCommand{"tts", trLater("TEXT [-w OUT.wav] [--speed N] [--pitch N]"),
                         trLater("speaks TEXT with the Portuguese engine (its settings of \"QUIRATTS\" and its registered "
                         "voice), on the sound device or, with -w, into OUT.wav (16000 Hz, 16 bit); speed 0 to 10, "
                         "pitch -11 to 11"),
                         &speakTts};
const Registration registeredPreprocess(preprocessCommand);
const Registration registeredPho(phoCommand);
const Registration registeredTts(ttsCommand);

struct Options {
    std::string text, data, output;
    int speed = 0, pitch = 0;
};

bool readNumber(const std::string& value, int low, int high, int& out) {
    char* end = nullptr;
    long v = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

// Parses the arguments; 0 when they are good, else the usage error's code.
int parse(const Command& command, const Invocation& in, bool timing, Options& o, bool speaking = false) {
    o.data = platform::installDataDirectory() + "/tts/";
    bool haveText = false, optionsEnded = false;
    for (std::size_t i = 0; i < in.args.size(); ++i) {
        const std::string& a = in.args[i];
        // "--" ends the options: what follows is text, even when it starts with "--".
        if (a == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        bool valued = !optionsEnded && ((a == "--data" && !speaking) || (timing && (a == "--speed" || a == "--pitch")) ||
                      (speaking && a == "-w"));
        if (valued) {
            if (i + 1 == in.args.size()) return usageError(command, tr("%s needs a value", {a}));
            const std::string& v = in.args[++i];
            if (a == "-w") o.output = v;
            else if (a == "--data") o.data = platform::corePath(v.empty() || v.back() == '/' ? v : v + "/");
            else if (a == "--speed" && !readNumber(v, 0, 10, o.speed)) return usageError(command, tr("speed is 0 to 10"));
            else if (a == "--pitch" && !readNumber(v, -11, 11, o.pitch)) return usageError(command, tr("pitch is -11 to 11"));
        } else if (!optionsEnded && (a.rfind("--", 0) == 0 || a == "-w")) {
            return usageError(command, tr("unknown option %s", {a}));
        } else {
            // What the code page cannot hold (an emoji, a symbol of another script) is
            // no word of the voice: left out.
            o.text += (haveText ? " " : "") + (formats::isValidUtf8(a) ? formats::utf8ToCp1252(a, ' ') : a);
            haveText = true;
        }
    }
    if (!haveText) return usageError(command, tr("which text?"));
    return 0;
}

bool loadFile(bool loaded, const std::string& file) {
    if (!loaded) std::fprintf(stderr, tr("kalimo: %s cannot be read\n"), file.c_str());
    return loaded;
}

int preprocess(const Invocation& in) {
    Options o;
    if (int code = parse(preprocessCommand, in, false, o)) return code;
    tts::Abbreviations abbreviations;
    if (!loadFile(abbreviations.loadAbbreviations(o.data + "portug.abr"), o.data + "portug.abr")) return 1;
    std::printf("%s\n", formats::cp1252ToUtf8(tts::preprocessText(o.text, abbreviations)).c_str());
    return 0;
}

int pho(const Invocation& in) {
    Options o;
    if (int code = parse(phoCommand, in, true, o)) return code;
    std::string base = o.data + "portug";
    // Each load reports its own failure; the prosody file's loader shows what is wrong in it.
    tts::FrontEnd frontEnd;
    if (!loadFile(frontEnd.rules.loadRuleFile(base + ".nrl"), base + ".nrl") ||
        !loadFile(frontEnd.rules.loadExceptionFile(base + ".exc"), base + ".exc") ||
        !loadFile(frontEnd.abbreviations.loadAbbreviations(base + ".abr"), base + ".abr") ||
        !loadFile(frontEnd.prosody.loadProsody(base + ".pro"), base + ".pro") ||
        !loadFile(frontEnd.prosody.loadDiphoneList(base + ".dfn"), base + ".dfn"))
        return 1;
    tts::EngineFactors factors = tts::factorsFor(o.speed, o.pitch);
    // The lines the engine speaks, as it makes them: a sentence at a time.
    tts::SpeechLines source(frontEnd, o.text, factors.pitch, factors.duration);
    std::vector<std::string> lines;
    while (source.next(lines)) {
        std::string out;
        for (const std::string& line : lines) out += formats::cp1252ToUtf8(line) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
int speakTts(const Invocation& in) {
    Options o;
    if (int code = parse(ttsCommand, in, true, o, true)) return code;
    // Into a file the engine writes the samples itself; nothing sounds.
    if (!startSoundOutput(in, "", o.output.empty())) return 2;
    console::startUp();
    {
        tts::Engine engine;
        if (!engine.ttsOpen(0, o.speed, o.pitch, platform::corePath(o.output))) {
            std::fprintf(stderr, tr("kalimo tts: the engine cannot start: %s\n"), engine.engineOpenFailure().c_str());
            platform::exitProgram(1);
        }
        engine.ttsSpeak(o.text);
        engine.ttsClose();
    }
    // Nothing heard is no success; why is on stderr already.
    platform::exitProgram(platform::soundCardMissing().empty() ? 0 : 1);
}
}  // namespace

}  // namespace cli
