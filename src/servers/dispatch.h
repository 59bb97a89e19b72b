// One interface over the speech servers. None is available on this host yet: opening
// fails, so speech takes the recorded and diphone path.
#pragma once

#include <string>

namespace servers {

bool serverOpen(int voice, int speed, int pitch, int kind);
void serverClose();
void serverSpeak(const std::string& text);
bool serverBusy(int what);
void serverStop();

}  // namespace servers
