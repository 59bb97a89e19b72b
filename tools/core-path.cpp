// Prints a host path the way the talking console's programs read it: code page 1252,
// with the short name of any folder whose name the code page cannot hold. The build
// writes the directories of KALIMO.INI with it, so the file reads back as the folders
// it was written for, wherever they are.
#include <cstdio>

#include "platform/directory.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HOST-PATH\n", argv[0]);
        return 2;
    }
    std::fputs(platform::corePath(argv[1]).c_str(), stdout);
    return 0;
}
