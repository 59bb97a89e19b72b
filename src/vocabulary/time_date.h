// The clock time and today's date spoken from recorded words.
#pragma once

#include <cstdint>

namespace vocabulary {

void speakTime();
void speakDate();
void sayTime(std::uint16_t hour, std::uint16_t minute);
void sayDate(std::uint16_t day, std::uint16_t month, std::uint16_t year);
// 0 = Sunday .. 6 = Saturday, proleptic Gregorian calendar.
int weekdayOf(int day, int month, int year);

}  // namespace vocabulary
