#include "platform/backend.h"

namespace platform {
std::unique_ptr<Backend> makeTerminalBackend() { return nullptr; }
}  // namespace platform
