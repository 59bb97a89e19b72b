#include "platform/platform.h"

int main(int argc, char** argv) {
    if (!platform::startUp(argc, argv)) return 2;
    platform::exitProgram(0);
}
