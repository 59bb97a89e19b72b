// Base64 (the standard alphabet, padded with '='), for bytes that must travel as
// plain letters and digits.
#pragma once

#include <string>

namespace formats {

std::string base64(const std::string& bytes);

}  // namespace formats
