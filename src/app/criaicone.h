// criaicone: a spoken dialogue that asks for a program, a name, a working directory
// and a hot key, and writes a desktop shortcut to start that program.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The whole program: speech start, title, dialogue, speech end, console close; the
// exit code is 1 when the shortcut could not be written, else 0.
[[noreturn]] void runCriaicone();

// What `criaicone --help` prints: the dialogue, its keys and where the settings are
// read, in the user's language; nothing is started.
void printCriaiconeHelp();

// Asks the questions; writes one link through createDesktopLink or says "Desistiu".
// False when the link could not be written (said before it returns).
bool shortcutDialogue();

}  // namespace app
