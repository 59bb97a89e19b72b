#include "sound/state.h"

#include "servers/dispatch.h"
#include "sound/pauses.h"

namespace sound {

bool serverActive = false;
int serverType = servers::kind::engineModes;
bool waitPending = true;
bool speechStopped = false;
bool echoTyped = true;
std::string soundDir;
std::string lettersDir;
PunctuationPauses punctuationPauses;

}  // namespace sound
