#include <string>

#include "app/criaicone.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "speech/control.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        app::printCriaiconeHelp();
        return 0;
    }
    platform::setProgramLabel("criaicone");
    if (!platform::startUp(argc, argv)) return 2;
    console::startUp();
    speech::startUp();
    app::runCriaicone();
}
