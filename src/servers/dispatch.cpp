#include "servers/dispatch.h"

namespace servers {

bool serverOpen(int, int, int, int) { return false; }
void serverClose() {}
void serverSpeak(const std::string&) {}
bool serverBusy(int) { return false; }
void serverStop() {}

}  // namespace servers
