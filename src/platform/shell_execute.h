// Opening a program, a document or a web address, as a desktop's shell would.
//
// A program (an executable file, found as given, in the working directory or on the
// PATH) is started directly with the parameter as its one argument: no shell ever
// reads the texts, so no character of them can run a command. A document or a web
// address with no parameter goes to the desktop's opener (xdg-open). The started
// program runs on its own: its standard streams go to /dev/null and nobody waits
// for it. In the headless world nothing is started; the request is recorded.
//
// Texts are code page 1252, as the core keeps them.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

constexpr int SW_SHOWNORMAL = 1;

// False when nothing could be started (an empty or unknown program, a parameter
// for something that is not a program, a failed start). Never waits for the program.
bool shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                  const std::string& parameters, const std::string& directory, int show);

// What one call asked for and what it would run (host texts, UTF-8).
struct Launch {
    std::string verb, file, parameters, directory;   // code page 1252, as given
    int show = 0;
    std::vector<std::string> command;   // the program and its arguments; empty when nothing fits
    std::string workingDirectory;       // host path the command starts in
};

// The program file a bare name stands for on the search path (host text), or "".
std::string onSearchPath(const std::string& name);

// The headless world's record of every call, oldest first.
const std::vector<Launch>& launches();
void clearLaunches();

// Starts `command` in `directory` (host texts) without a shell, detached, with its
// standard streams on /dev/null. With `exitCode` it waits and stores the exit code
// (tests); without it a background waiter collects the program when it ends.
bool startProgram(const std::vector<std::string>& command, const std::string& directory, int* exitCode = nullptr);

}  // namespace platform
