#include "app/criaicone.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "speech/control.h"

int main(int argc, char** argv) {
    if (!platform::startUp(argc, argv)) return 2;
    console::startUp();
    speech::startUp();
    app::runCriaicone();
}
