// The `kalimo` command: one program, many subcommands. Each subcommand file
// registers its commands with a static Registration, so a new group of commands is
// one new file in this folder and nothing else changes.
#pragma once

#include <string>
#include <vector>

#include "platform/translation.h"

namespace cli {

// Messages are looked up in the user's language where they are printed.
using platform::tr;
using platform::trLater;

struct Invocation {
    int argc;                        // the program's own, for platform::startUp
    char** argv;
    std::vector<std::string> args;   // what follows the command name (UTF-8)
};

struct Command {
    const char* name;
    const char* usage;     // arguments, e.g. "FILE.wav [-w OUT.wav]"
    const char* summary;   // one line
    int (*run)(const Invocation& invocation);
};

struct Registration {
    explicit Registration(const Command& command);
};

const std::vector<Command>& commands();

// Starts the platform for a command that makes sound. With an output file: virtual
// time, every sample into that file (written at once, no window). Without one: the
// sound device, in real time, and a screen only when `withScreen` and there is one (a
// key can then stop the sound); with no terminal and no display the sound still goes
// to the device. False when nothing could be started.
bool startSoundOutput(const Invocation& invocation, const std::string& outputFile, bool withScreen);

// "kalimo NAME: MESSAGE" on standard error; returns 2 (a usage error) for `return`.
int usageError(const Command& command, const std::string& message);

}  // namespace cli
