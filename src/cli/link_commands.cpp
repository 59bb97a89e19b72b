// kalimo link: what a shell link holds, read by our own reader, so a link written by
// any program (the shell's own link object included) can be checked from a script.
#include <cstdio>

#include "cli/command.h"
#include "formats/codepage.h"
#include "formats/desktop_entry.h"
#include "platform/desktop.h"

namespace cli {

namespace {
int link(const Invocation& in);

const Command linkCommand{"link", trLater("FILE.lnk"),
                          trLater("prints the target path, the working directory and the hot key (as a number and as "
                          "keys) of a shell link, one \"name: value\" line each"),
                          &link};
const Registration registered(linkCommand);

int link(const Invocation& in) {
    if (in.args.size() != 1) return usageError(linkCommand, tr("one link file"));
    formats::ShellLink l;
    std::string error;
    if (!platform::loadShellLink(in.args[0], l, &error)) {
        std::fprintf(stderr, "kalimo link: %s: %s\n", in.args[0].c_str(), error.c_str());
        return 1;
    }
    std::printf("path: %s\n", formats::cp1252ToUtf8(l.path).c_str());
    std::printf("working directory: %s\n", l.hasWorkingDirectory ? formats::cp1252ToUtf8(l.workingDirectory).c_str() : "");
    std::printf("hot key: 0x%04X %s\n", l.hotKey, formats::hotKeyText(l.hotKey).c_str());
    return 0;
}
}  // namespace

}  // namespace cli
