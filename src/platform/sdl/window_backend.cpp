#include "platform/backend.h"

namespace platform {
std::unique_ptr<Backend> makeWindowBackend() { return nullptr; }
}  // namespace platform
