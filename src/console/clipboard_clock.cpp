// The clipboard and the clock as the programs ask for them.
#include <algorithm>
#include <cstring>
#include <string>

#include "console/screen.h"
#include "platform/platform.h"

namespace console {

using namespace platform;

void copyToClipboard(const char* text) { setClipboardText(text ? text : ""); }

void pasteFromClipboard(char* buffer, std::size_t capacity) {
    if (capacity == 0 || !buffer) return;
    std::string text;
    if (!getClipboardText(text)) return;
    std::size_t n = std::min(capacity, text.size() + 1);
    std::memcpy(buffer, text.c_str(), n);
    buffer[n - 1] = '\0';
}

void todayDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& weekday) {
    LocalTime t = localTime();
    year = static_cast<std::uint16_t>(t.year);
    month = static_cast<std::uint16_t>(t.month);
    day = static_cast<std::uint16_t>(t.day);
    weekday = static_cast<std::uint16_t>(t.weekday);
}

void clockTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
    LocalTime t = localTime();
    hour = static_cast<std::uint16_t>(t.hour);
    minute = static_cast<std::uint16_t>(t.minute);
    second = static_cast<std::uint16_t>(t.second);
    hundredths = static_cast<std::uint16_t>(t.millisecond / 10);
}

}  // namespace console
