#include "settings/config_value.h"

namespace settings {

int configInteger(const std::string& value) {
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        if (n < 1000000000LL) n = n * 10 + (value[i] - '0');   // a long run of digits cannot overflow
    return static_cast<int>(negative ? -n : n);
}

}  // namespace settings
