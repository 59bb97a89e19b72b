// kalimo: the talking console's tools from the command line. The subcommands live in
// the other files of this folder; this file only finds the one asked for.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command.h"

#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"

namespace cli {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> list;
    return list;
}

void printUsage(std::FILE* out) {
    std::vector<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out, "%s", tr("usage: kalimo COMMAND [ARGUMENTS]\n\ncommands:\n"));
    for (const Command& c : sorted) {
        std::fprintf(out, "  kalimo %s %s\n", c.name, tr(c.usage));
        std::fprintf(out, "      %s\n", tr(c.summary));
    }
}
}  // namespace

Registration::Registration(const Command& command) { registry().push_back(command); }
const std::vector<Command>& commands() { return registry(); }

bool startSoundOutput(const Invocation& in, const std::string& output, bool withScreen) {
    if (!output.empty()) {
        platform::setEnvironment("KALIMO_CONSOLE", "headless");
        platform::setEnvironment("KALIMO_AUDIO", "file:" + output);
        // Tried before anything is said: a file that cannot be made is a failure to
        // report, not a silent run that ends well.
        std::error_code ec;
        std::filesystem::remove(output, ec);
        std::FILE* probe = std::fopen(output.c_str(), "wb");
        if (!probe) {
            std::fprintf(stderr, tr("kalimo %s: %s cannot be written: %s\n"), in.argc > 1 ? in.argv[1] : "",
                         output.c_str(), std::strerror(errno));
            return false;
        }
        std::fclose(probe);
        std::filesystem::remove(output, ec);
        return platform::startUp(in.argc, in.argv);
    }
    return platform::startUp(in.argc, in.argv,
                             withScreen ? platform::ConsoleUse::IfAvailable : platform::ConsoleUse::Invisible);
}

int usageError(const Command& command, const std::string& message) {
    std::fprintf(stderr, tr("kalimo %s: %s\nusage: kalimo %s %s\n"), command.name, message.c_str(), command.name,
                 tr(command.usage));
    return 2;
}

}  // namespace cli

int main(int argc, char** argv) {
    if (argc < 2) {
        cli::printUsage(stderr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        cli::printUsage(stdout);
        return 0;
    }
    for (const cli::Command& c : cli::commands()) {
        if (name != c.name) continue;
        if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
            std::printf(platform::tr("usage: kalimo %s %s\n    %s\n"), c.name, platform::tr(c.usage),
                        platform::tr(c.summary));
            return 0;
        }
        cli::Invocation invocation{argc, argv, {}};
        for (int i = 2; i < argc; ++i) invocation.args.emplace_back(argv[i]);
        return c.run(invocation);
    }
    std::fprintf(stderr, platform::tr("kalimo: no command '%s'\n\n"), name.c_str());
    cli::printUsage(stderr);
    return 2;
}
