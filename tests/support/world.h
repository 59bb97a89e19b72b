// Test harness: a fresh headless world and console for every test, and helpers to
// run code that may end the program.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/screen.h"
#include "platform/headless/capture.h"
#include "platform/headless/world.h"
#include "platform/platform.h"
#include "speech/control.h"

namespace kalimo::testing {

// Points the settings search at an empty folder, so no KALIMO.INI of the user or of
// the build tree changes what a test sees.
void isolateSettings();

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        isolateSettings();
        platform::headless::resetWorld();
        platform::audio::keepCapture(platform::audio::CaptureKeep::everything);   // the tests read back everything sounded
        console::startUp();
        speech::startUp();   // a new speech state and WAV player, no switch of an earlier world
    }
};

// Runs `body`; returns the exit code it ended the program with, or -1 if it returned.
int exitCodeOf(const std::function<void()>& body);

// Ctrl pressed and let go with no other key, as the window reports it: a stop of all
// sound that queues no key.
void pressControlAlone();

// Row r (1-based) of what the headless window shows, trailing blanks removed (UTF-8).
std::string shownRow(int row);
// Row r of the console's own grid, trailing blanks removed (code page 1252).
std::string gridRow(int row);

// Runs a program of the build tree with the environment given ("NAME=value" items)
// and returns its exit code; stdout and stderr go to the files given (may be empty).
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& stdoutFile = "",
               const std::string& stderrFile = "", const std::string& workingDirectory = "");
std::string readFile(const std::string& path);
std::string makeTempDir();

// Environment variables set (or unset, with nullopt) for one scope; each is back to
// what it was when the object goes.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const std::optional<std::string>& value) { set(name, value); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();
    void set(const char* name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace kalimo::testing
