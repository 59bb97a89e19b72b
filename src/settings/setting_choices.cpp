/*
 * Checks the settings that take one of a few words and reports each value that is none of them.
 * Each row of a table pairs a key with a test and the reason to give; choiceProblems walks the
 * table, finds the value and the copy it came from, and runs the test. Problems are only returned,
 * in table order: nothing is printed here, and no setting is changed.
 */
#include "settings/setting_choices.h"

#include <string>

#include "formats/text_case.h"
#include "platform/platform.h"
#include "platform/translation.h"
#include "settings/config.h"

namespace settings {

namespace {
char firstLetter(const std::string& value) { return value.empty() ? '\0' : formats::upperAscii(value[0]); }
bool yesOrNo(const std::string& value) { return firstLetter(value) == 'S' || firstLetter(value) == 'N'; }
bool shortcutKindName(const std::string& value) {
    std::string upper = formats::upperAscii(value);
    return upper == "LNK" || upper == "DESKTOP";
}
// A word starting with N passes on that letter, but a yes must be S or SIM in full: "SIMPLES" is
// refused here, though yesOrNo would take it.
bool placementWord(const std::string& value) {
    std::string upper = formats::upperAscii(value);
    return upper == "S" || upper == "SIM" || firstLetter(value) == 'N';
}

// A key that takes one of a few words; an empty value is always one of them (the key's
// default). `perSpeed` keys are read with the digit of each speed.
struct ChoiceKey {
    const char* section;
    const char* key;
    bool perSpeed;
    bool (*accepted)(const std::string&);
    const char* reason;   // what any other value counts as
};
const ChoiceKey choiceKeys[] = {
    {"TRADUTOR", "SAPI", false, yesOrNo, platform::trLater("neither S nor N; a speech server speaks, as for S")},
    {"KALIMO", "ATALHO", false, shortcutKindName,
     platform::trLater("neither LNK nor DESKTOP; the host's own kind of shortcut is written")},
    {"SINTETIZADOR", "CORTAFALA", true, yesOrNo, platform::trLater("neither S nor N; it counts as S")},
    {"SINTETIZADOR", "RAPIDINHO", true, yesOrNo, platform::trLater("neither S nor N; it counts as S")},
    {"VIDEO", "CORESFIXAS", false, yesOrNo, platform::trLater("neither S nor N; it counts as N")},
    {"VIDEO", "LENTO", false, yesOrNo, platform::trLater("neither S nor N; it counts as N")},
    {"VIDEO", "CANTOTELA", false, placementWord, platform::trLater("neither SIM nor N; the window is not maximized")},
};
// The console's appearance is read from the settings folders' copies alone.
bool readByTheConsole(const ChoiceKey& k) { return std::string(k.section) == "VIDEO"; }

}  // namespace

std::vector<SettingProblem> choiceProblems() {
    std::vector<SettingProblem> problems;
    for (const ChoiceKey& k : choiceKeys)
        for (int speed = k.perSpeed ? 1 : 0; speed <= (k.perSpeed ? 5 : 0); ++speed) {
            // RAPIDINHO becomes RAPIDINHO1 to RAPIDINHO5; a key without speeds runs the loop once,
            // at 0, and keeps its bare name.
            std::string key = k.key + (k.perSpeed ? std::to_string(speed) : "");
            std::string value, source;
            if (readByTheConsole(k)) {
                // One call gives both the copy and, through its last argument, the value.
                source = platform::profileSource(k.section, key, configFileName, value);
            } else {
                value = readConfig(k.section, key);
                source = configValueSource(k.section, key);
            }
            // The tests themselves refuse an empty value, so this check is what lets an absent key
            // pass.
            if (!value.empty() && !k.accepted(value))
                problems.push_back({source, k.section, key, value, platform::tr(k.reason)});
        }
    return problems;
}

}  // namespace settings
