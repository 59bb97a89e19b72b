// criaicone: a spoken dialogue that asks for a program, a name, a working directory
// and a hot key, and writes a desktop shortcut to start that program.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The whole program: speech start, title, dialogue, speech end, console close.
[[noreturn]] void runCriaicone();

// Asks the questions; writes one link through createDesktopLink or says "Desistiu".
void shortcutDialogue();

}  // namespace app
