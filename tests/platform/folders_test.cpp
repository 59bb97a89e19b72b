// The folders the platform hands the core, from a host whose names are UTF-8: each
// comes in the core's code page, and what the core gives back opens the same place.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "formats/codepage.h"
#include "platform/platform.h"
#include "support/world.h"

using namespace kalimo::testing;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

std::string cp(const std::string& utf8) { return formats::utf8ToCp1252(utf8); }

}  // namespace

TEST(Folders, AccentedFoldersComeInTheCoreCodePage) {
    const std::string root = makeTempDir();
    const std::string place = root + "/Concei\xC3\xA7\xC3\xA3o", home = place + "/Jo\xC3\xA3o";
    fs::create_directories(home + "/.config/kalimo");
    std::ofstream(home + "/.config/kalimo/KALIMO.INI") << "[TRADUTOR]\nDIRLETRAS=" << cp(place) << "/letras/\n";
    const std::string start = platform::currentDirectory();
    {
        Environment env;
        env.set("KALIMO_WINDIR", std::nullopt);
        env.set("XDG_CONFIG_HOME", std::nullopt);
        env.set("XDG_CONFIG_DIRS", root);
        env.set("HOME", home);
        env.set("KALIMO_DATADIR", place + "/dados");

        // A home with accents: the settings are found there and read.
        EXPECT_EQ(platform::windowsDirectory(), cp(home + "/.config/kalimo"));
        EXPECT_TRUE(platform::fileExists(platform::windowsDirectory() + "/KALIMO.INI"));
        EXPECT_EQ(platform::getProfileString("TRADUTOR", "DIRLETRAS", "", 255, "KALIMO.INI"), cp(place + "/letras/"));
        EXPECT_EQ(platform::installDataDirectory(), cp(place + "/dados"));

        // The current directory goes out and comes back the same.
        ASSERT_TRUE(platform::setCurrentDirectory(cp(place)));
        EXPECT_EQ(fs::current_path().string(), place);
        EXPECT_EQ(platform::currentDirectory(), cp(place));
        ASSERT_TRUE(platform::setCurrentDirectory(cp("Jo\xC3\xA3o")));   // relative to it
        EXPECT_EQ(platform::currentDirectory(), cp(home));
    }
    platform::setCurrentDirectory(start);
    fs::remove_all(root);
}
