// kalimo preprocess and kalimo pho: what the Portuguese engine makes of a text, the
// rewritten text and the phoneme lines its synthesizer would get, in the form the
// synthesizer reads, so that they can be fed to it by hand.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "platform/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "tts/letter_to_phoneme.h"
#include "tts/phoneme_timing.h"
#include "tts/preprocessing.h"
#include "tts/prosody.h"

namespace cli {

namespace {
int preprocess(const Invocation& in);
int pho(const Invocation& in);

const Command preprocessCommand{"preprocess", "TEXT [--data DIR]",
                                "prints TEXT as the Portuguese engine rewrites it: numbers, symbols and "
                                "abbreviations in words",
                                &preprocess};
const Command phoCommand{"pho", "TEXT [--speed N] [--pitch N] [--data DIR]",
                         "prints the phoneme lines (durations in ms, pitch targets in Hz) the Portuguese engine "
                         "would give its synthesizer for TEXT; speed 0 to 10, pitch -11 to 11",
                         &pho};
const Registration registeredPreprocess(preprocessCommand);
const Registration registeredPho(phoCommand);

struct Options {
    std::string text, data;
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
int parse(const Command& command, const Invocation& in, bool timing, Options& o) {
    o.data = platform::installDataDirectory() + "/tts/";
    bool haveText = false;
    for (std::size_t i = 0; i < in.args.size(); ++i) {
        const std::string& a = in.args[i];
        bool valued = a == "--data" || (timing && (a == "--speed" || a == "--pitch"));
        if (valued) {
            if (i + 1 == in.args.size()) return usageError(command, a + " needs a value");
            const std::string& v = in.args[++i];
            if (a == "--data") o.data = v.empty() || v.back() == '/' ? platform::corePath(v) : platform::corePath(v) + "/";
            else if (a == "--speed" && !readNumber(v, 0, 10, o.speed)) return usageError(command, "speed is 0 to 10");
            else if (a == "--pitch" && !readNumber(v, -11, 11, o.pitch)) return usageError(command, "pitch is -11 to 11");
        } else if (a.rfind("--", 0) == 0) {
            return usageError(command, "unknown option " + a);
        } else {
            o.text += (haveText ? " " : "") + (platform::isValidUtf8(a) ? platform::utf8ToCp1252(a) : a);
            haveText = true;
        }
    }
    if (!haveText) return usageError(command, "which text?");
    return 0;
}

bool loadFile(bool loaded, const std::string& file) {
    if (!loaded) std::fprintf(stderr, "kalimo: %s cannot be read\n", file.c_str());
    return loaded;
}

int preprocess(const Invocation& in) {
    Options o;
    if (int code = parse(preprocessCommand, in, false, o)) return code;
    if (!loadFile(tts::loadAbbreviations(o.data + "portug.abr"), o.data + "portug.abr")) return 1;
    std::printf("%s\n", platform::cp1252ToUtf8(tts::preprocessText(o.text)).c_str());
    return 0;
}

int pho(const Invocation& in) {
    Options o;
    if (int code = parse(phoCommand, in, true, o)) return code;
    std::string base = o.data + "portug";
    // Each load reports its own failure; the prosody file's loader shows what is wrong in it.
    if (!loadFile(tts::loadRuleFile(base + ".nrl"), base + ".nrl") ||
        !loadFile(tts::loadExceptionFile(base + ".exc"), base + ".exc") ||
        !loadFile(tts::loadAbbreviations(base + ".abr"), base + ".abr") ||
        !loadFile(tts::loadProsody(base + ".pro"), base + ".pro") ||
        !loadFile(tts::loadDiphoneList(base + ".dfn"), base + ".dfn"))
        return 1;
    double pitchFactor = (o.pitch + 11) / 11.0;
    double durationFactor = 0.8 - o.speed / 15.0;
    std::vector<std::string> lines = tts::timePhonemes(
        tts::buildPhonemeList(tts::choosePatterns(tts::tagWords(tts::preprocessText(o.text)))), pitchFactor,
        durationFactor);
    std::string out;
    for (const std::string& line : lines) out += platform::cp1252ToUtf8(line) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
}  // namespace

}  // namespace cli
