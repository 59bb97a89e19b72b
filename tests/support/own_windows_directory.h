// A test world with a Windows directory of its own: a fresh folder for the test's
// KALIMO.INI and registry files, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/world.h"

namespace kalimo::testing {

// A world whose Windows directory is a fresh folder of the test's own, for its
// KALIMO.INI and registry files.
class OwnWindowsDirectoryTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        windir = makeTempDir();
        setenv("KALIMO_WINDIR", windir.c_str(), 1);
    }
    void TearDown() override {
        isolateSettings();
        std::filesystem::remove_all(windir);
    }
    std::string windir;
};

}  // namespace kalimo::testing
