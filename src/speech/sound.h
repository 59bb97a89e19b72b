// The signal sounds every interactive part uses: a click for a successful move and a
// beep for an edge or a refusal (which also discards the keys typed ahead).
//
// For now the beep is the system's and the click is silent; the recorded click and
// beep of the speech control replace them.
#pragma once

namespace speech {

void speakBeep();
void speakClick();

}  // namespace speech
