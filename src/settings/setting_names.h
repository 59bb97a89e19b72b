// The sections and keys that the programs read, and the settings files in force checked
// against them. Reading ignores a name it does not know, as it must: a slip such as
// [TRADUTO] or VELOCIDAD= leaves the setting at its default without a word. Only a
// check (`kalimo config --check`) tells such names, with the known one nearest to each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/setting_ranges.h"

namespace settings {

bool isKnownSection(const std::string& section);
// `key` of a known section: names compare without regard to case, as reading does.
bool isKnownKey(const std::string& section, const std::string& key);
// The known section (with an empty `section`) or key of `section` nearest to `name`:
// the one a typing slip or two away, if any.
std::optional<std::string> nearestName(const std::string& section, const std::string& name);

// The problems of the names of one file's text (its bytes as stored): it is not text;
// it holds no section; an unknown section; an unknown key of a known section; a key
// before any section. `file` names it in each problem.
std::vector<SettingProblem> namingProblems(const std::string& file, const std::string& bytes);
// The same for every copy in force (configCopies).
std::vector<SettingProblem> namingProblems();

}  // namespace settings
