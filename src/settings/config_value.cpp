#include "settings/config_value.h"

#include <climits>

namespace settings {

int configInteger(const std::string& value) {
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    // A number beyond what an int holds stays at the nearest end, never wraps to the other sign.
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        if (n <= INT_MAX) n = n * 10 + (value[i] - '0');
    if (negative) return n > INT_MAX ? INT_MIN : static_cast<int>(-n);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

}  // namespace settings
