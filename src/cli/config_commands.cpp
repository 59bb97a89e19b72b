// kalimo config: what the configuration lookup gives for a key, and from which file.
#include <cstdio>

#include "cli/command.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/start_directory.h"

namespace cli {

namespace {
int config(const Invocation& in);

const Command configCommand{"config", "SECTION KEY",
                            "prints the value of KEY in SECTION of KALIMO.INI as the talking console reads it "
                            "('@' expanded; an empty SECTION means KALIMO); the file it came from (the user's "
                            "copy, or the installed one for a key the copy lacks) goes to standard error",
                            &config};
const Registration registered(configCommand);

// Paths from the host are UTF-8 already; text from the file is code page 1252.
std::string shown(const std::string& text) {
    return platform::isValidUtf8(text) ? text : platform::cp1252ToUtf8(text);
}

int config(const Invocation& in) {
    if (in.args.size() != 2) return usageError(configCommand, "a section and a key");
    settings::captureStartDirectory();
    std::string section = platform::utf8ToCp1252(in.args[0]), key = platform::utf8ToCp1252(in.args[1]);
    std::string path = settings::configFilePath();
    std::string source = settings::configValueSource(section, key);
    std::string value = settings::readConfig(section, key);
    if (!source.empty())
        std::fprintf(stderr, "%s\n", shown(source).c_str());
    else
        std::fprintf(stderr, "%s%s\n", shown(path).c_str(),
                     platform::fileExists(path) ? " (no such key in it or in the installed settings)"
                                                : " (no such file: every value is empty)");
    std::printf("%s\n", shown(value).c_str());
    return 0;
}
}  // namespace

}  // namespace cli
