// Numbers in configured values: leading blanks, an optional sign, the digits up to
// the first other character; no digits gives 0. A number too large for an int is
// read as the largest (or, negative, the smallest) one.
#pragma once

#include <string>

namespace settings {

int configInteger(const std::string& value);

}  // namespace settings
