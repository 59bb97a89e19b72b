#include "vocabulary/time_date.h"

namespace vocabulary {

// Silent until the recordings are played.
void speakTime() {}
void speakDate() {}
void sayTime(std::uint16_t, std::uint16_t) {}
void sayDate(std::uint16_t, std::uint16_t, std::uint16_t) {}

int weekdayOf(int day, int month, int year) {
    // Zeller-style count on a year that starts in March.
    static constexpr int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    year += 400;   // the calendar repeats every 400 years; keeps year 0 from going negative
    int w = (year + year / 4 - year / 100 + year / 400 + offsets[(month - 1) % 12] + day) % 7;
    return w < 0 ? w + 7 : w;
}

}  // namespace vocabulary
