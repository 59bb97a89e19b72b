#include "speech/control.h"

namespace speech {

void speechInit(int, const std::string&) {}
void speechDone() {}

}  // namespace speech
