// The keys that take one of a few words: a switch (S or N), the kind of shortcut, the
// window's placement. Reading takes any other value as one of them, as it must (a
// speech server is used unless SAPI begins with N); only a check tells it.
#pragma once

#include <vector>

#include "settings/setting_ranges.h"

namespace settings {

// Every value in force of such a key that is none of its words, with what it counts as.
std::vector<SettingProblem> choiceProblems();

}  // namespace settings
