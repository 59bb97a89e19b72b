// kalimo config: what the configuration lookup gives for a key, and from which file;
// with --check, every problem of the settings in force.
#include <cstdio>

#include "cli/command.h"
#include "diphone/synthesizer.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "servers/dispatch.h"
#include "settings/config.h"
#include "settings/config_value.h"
#include "settings/setting_choices.h"
#include "settings/setting_names.h"
#include "settings/setting_ranges.h"
#include "settings/start_directory.h"

namespace cli {

namespace {
int config(const Invocation& in);

const Command configCommand{"config", trLater("SECTION KEY | --check"),
                            trLater("prints the value of KEY in SECTION of KALIMO.INI as the talking console reads it "
                            "('@' expanded; an empty SECTION means KALIMO); the file it came from (the user's "
                            "copy, or the installed one for a key the copy lacks) goes to standard error. "
                            "--check prints every problem of the settings in force (a section or key that is not read, a "
                            "number out of range, a word that is not one of its key's, a folder or voice that is not "
                            "there, a file that is not text) and ends with 1 when there is one"),
                            &config};
const Registration registered(configCommand);

// Paths from the host are UTF-8 already; text from the file is code page 1252.
std::string shown(const std::string& text) {
    return formats::isValidUtf8(text) ? text : formats::cp1252ToUtf8(text);
}

bool isFolder(const std::string& corePath) {
    return platform::isDirectory(corePath);
}

class Check {
public:
    void add(const settings::SettingProblem& p) { lines_.push_back(settings::describe(p)); }
    // A folder that the settings name, or that a key's default names, must be there.
    void folder(const std::string& section, const std::string& key, const std::string& path) {
        if (isFolder(path)) return;
        std::string source = settings::configValueSource(section, key);
        if (source.empty())
            lines_.push_back(shown(settings::configFilePath()) + ": [" + section + "] " + key +
                             tr(" (not set): the folder it stands for, %s, does not exist", {shown(path)}));
        else
            add({source, section, key, settings::readConfig(section, key),
                 tr("the folder %s does not exist", {shown(path)})});
    }
    void file(const std::string& section, const std::string& key, const std::string& path) {
        if (platform::fileExists(path)) return;
        add({settings::configValueSource(section, key), section, key, settings::readConfig(section, key),
             tr("the file %s does not exist", {shown(path)})});
    }
    int finish() const {
        for (const std::string& line : lines_) std::printf("%s\n", line.c_str());
        if (lines_.empty()) std::printf(tr("%s: no problems\n"), shown(settings::configFilePath()).c_str());
        return lines_.empty() ? 0 : 1;
    }

private:
    std::vector<std::string> lines_;
};

void checkVoice(Check& check) {
    std::string server = settings::readConfig("TRADUTOR", "SAPI");
    if (server.empty() || server[0] == 'N' || server[0] == 'n') return;
    int kind = 0;
    settings::serverKindProblem(&kind);
    int voice = 0;
    settings::integerProblem("SERVFALA", "VOZ", settings::serverVoiceRange, &voice);
    std::vector<std::string> voices = servers::serverVoices(kind);
    std::string source = settings::configValueSource("SERVFALA", "TIPOSAPI");
    if (voices.empty())
        check.add({source, "SERVFALA", "TIPOSAPI", settings::readConfig("SERVFALA", "TIPOSAPI"),
                   tr("the speech server of kind %s has no voice here; the built-in voice speaks",
                      {std::to_string(kind)})});
    else if (voice > static_cast<int>(voices.size()))
        check.add({settings::configValueSource("SERVFALA", "VOZ"), "SERVFALA", "VOZ",
                   settings::readConfig("SERVFALA", "VOZ"),
                   tr("the speech server of kind %s has %s voices (kalimo voices %s)",
                      {std::to_string(kind), std::to_string(voices.size()), std::to_string(kind)})});
}

int checkSettings() {
    Check check;
    for (const settings::SettingProblem& p : settings::namingProblems()) check.add(p);
    for (const settings::SettingProblem& p : settings::numericSettingProblems()) check.add(p);
    for (const settings::SettingProblem& p : settings::choiceProblems()) check.add(p);
    std::string program = settings::readConfig("KALIMO", "PGMKALIMO");
    if (!program.empty()) check.folder("KALIMO", "PGMKALIMO", settings::expandMarkers("@"));
    std::string letters = diphone::configuredLettersDirectory(), diphones = diphone::configuredDiphoneDirectory();
    check.folder("TRADUTOR", "DIRLETRAS", letters);
    check.folder("TRADUTOR", "DIRDIFONES", diphones);
    for (int speed = 1; speed <= 5; ++speed) {
        std::string n = std::to_string(speed);
        std::string name = settings::readConfig("SINTETIZADOR", "DIFONES" + n).substr(0, 8);
        if (name.empty())
            check.add({settings::configFilePath(), "SINTETIZADOR", "DIFONES" + n, "",
                       tr("no diphone database is named for speed %s", {n})});
        else if (isFolder(diphones))
            for (const char* extension : {".IND", ".DIF"}) check.file("SINTETIZADOR", "DIFONES" + n, diphones + name + extension);
        std::string own = settings::nativePath(settings::readConfig("SINTETIZADOR", "LETRAS" + n));
        if (!own.empty()) check.folder("SINTETIZADOR", "LETRAS" + n, own);
    }
    std::string engineData = settings::readConfig("QUIRATTS", "DIR");
    if (!engineData.empty()) check.folder("QUIRATTS", "DIR", engineData);
    checkVoice(check);
    return check.finish();
}

int config(const Invocation& in) {
    settings::captureStartDirectory();
    if (in.args.size() == 1 && in.args[0] == "--check") return checkSettings();
    if (in.args.size() != 2) return usageError(configCommand, tr("a section and a key, or --check"));
    std::string section = formats::utf8ToCp1252(in.args[0]), key = formats::utf8ToCp1252(in.args[1]);
    std::string path = settings::configFilePath();
    std::string source = settings::configValueSource(section, key);
    std::string value = settings::readConfig(section, key);
    if (!source.empty())
        std::fprintf(stderr, "%s\n", shown(source).c_str());
    else
        std::fprintf(stderr, "%s%s\n", shown(path).c_str(),
                     platform::fileExists(path) ? tr(" (no such key in it or in the installed settings)")
                                                : tr(" (no such file: every value is empty)"));
    std::printf("%s\n", shown(value).c_str());
    return 0;
}
}  // namespace

}  // namespace cli
