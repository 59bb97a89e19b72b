// kalimo config: what the configuration lookup gives for a key, and from which file.
#include <cstdio>

#include "cli/command.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/start_directory.h"
#include "sound/state.h"

namespace cli {

namespace {
int config(const Invocation& in);

const Command configCommand{"config", "SECTION KEY",
                            "prints the value of KEY in SECTION of KALIMO.INI as the talking console reads it "
                            "('@' expanded; an empty SECTION means KALIMO); the file it came from goes to "
                            "standard error",
                            &config};
const Registration registered(configCommand);

// Paths from the host are UTF-8 already; text from the file is code page 1252.
std::string shown(const std::string& text) {
    return platform::isValidUtf8(text) ? text : platform::cp1252ToUtf8(text);
}

int config(const Invocation& in) {
    if (in.args.size() != 2) return usageError(configCommand, "a section and a key");
    settings::captureStartDirectory();
    std::string path = settings::configFilePath();
    std::string value = settings::readConfig(platform::utf8ToCp1252(in.args[0]), platform::utf8ToCp1252(in.args[1]));
    std::fprintf(stderr, "%s%s\n", shown(path).c_str(),
                 platform::fileExists(path) ? "" : " (no such file: every value is empty)");
    std::printf("%s\n", shown(value).c_str());
    return 0;
}
}  // namespace

}  // namespace cli
