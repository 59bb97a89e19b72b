// kalimo translate and kalimo units: the phonetic strings of the translator, and the
// units a word list needs that the diphone database lacks.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "cli/command.h"
#include "diphone/synthesizer.h"
#include "diphone/translator.h"
#include "diphone/units.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "speech/control.h"

namespace cli {

namespace {
int translate(const Invocation& in);
int units(const Invocation& in);

const Command translateCommand{"translate", trLater("TEXT"), trLater("prints the phonetic string the translator makes of TEXT"),
                               &translate};
const Command unitsCommand{"units", trLater("WORDLIST [--all]"),
                           trLater("reports the units the words of WORDLIST (one a line) need and the diphone database "
                           "lacks, with how many words need each; --all lists every unit needed"),
                           &units};
const Registration registeredTranslate(translateCommand);
const Registration registeredUnits(unitsCommand);

std::string coreText(const std::string& bytes) { return formats::isValidUtf8(bytes) ? formats::utf8ToCp1252(bytes) : bytes; }

bool loadConfiguredRules(diphone::Translator& translator) {
    std::string dir = diphone::configuredDiphoneDirectory();
    if (translator.loadRules(dir + "regras.rgr") && translator.loadExceptions(dir + "portug.exc")) return true;
    std::fprintf(stderr, tr("kalimo: the rules cannot be read from %s (regras.rgr, portug.exc)\n"),
                 platform::hostPath(dir).c_str());
    return false;
}

int translate(const Invocation& in) {
    if (in.args.size() != 1) return usageError(translateCommand, tr("give the text as one argument (in quotes)"));
    diphone::Translator translator;
    if (!loadConfiguredRules(translator)) return 1;
    std::printf("%s\n", formats::cp1252ToUtf8(translator.translateText(coreText(in.args[0]))).c_str());
    return 0;
}

int units(const Invocation& in) {
    std::string list;
    bool all = false;
    for (const std::string& a : in.args) {
        if (a == "--all") all = true;
        else if (list.empty()) list = a;
        else return usageError(unitsCommand, tr("one word list"));
    }
    if (list.empty()) return usageError(unitsCommand, tr("which word list?"));
    if (!std::ifstream(list, std::ios::binary)) return usageError(unitsCommand, tr("%s cannot be read", {list}));
    platform::setEnvironment("KALIMO_CONSOLE", "headless");
    platform::setEnvironment("KALIMO_AUDIO", "none");
    if (!platform::startUp(in.argc, in.argv)) return 2;
    // The voice of the settings' default speed, opened for its index alone.
    diphone::DiphoneSynthesizer voice;
    if (int code = voice.openDiphoneDatabase(); code != 0) {
        std::fprintf(stderr, tr("kalimo units: the diphone database %s cannot be opened (code %d)\n"),
                     voice.databaseName().c_str(), code);
        return 1;
    }
    std::map<std::string, long> wordsNeeding;
    long count = 0;
    diphone::forEachListedWord(list, [&](const std::string& word) {
        ++count;
        std::set<std::string> seen;
        for (const std::string& name : diphone::unitsNeeded(voice.translateText(word)))
            if (name[0] == '$' && seen.insert(name).second) ++wordsNeeding[name];
    });
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& row : diphone::rankByWords(wordsNeeding))
        if (all || !voice.unitExists(row.second)) rows.push_back(row);
    std::printf(tr("%ld words, %zu units needed, %zu %s\n"), count, wordsNeeding.size(), rows.size(),
                all ? tr("listed") : tr("missing from the database"));
    for (const auto& [n, name] : rows)
        std::printf("%8ld  %6.3f %%  %s%s\n", n, 100.0 * static_cast<double>(n) / static_cast<double>(std::max(count, 1L)),
                    name.c_str(), all && !voice.unitExists(name) ? tr("  (missing)") : "");
    return 0;
}
}  // namespace

}  // namespace cli
