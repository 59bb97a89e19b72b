#include "vocabulary/time_date.h"

#include <string>

#include "console/screen.h"
#include "sound/sound.h"
#include "vocabulary/numbers.h"

namespace vocabulary {

namespace {
const char* const weekdays[7] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
const char* const months[12] = {"Janeiro", "Fevereiro", "Marco",    "Abril",   "Maio",     "Junho",
                                "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
}  // namespace

int weekdayOf(int day, int month, int year) {
    // Counted on a year that starts in March, so the leap day comes last.
    static constexpr int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) year -= 1;
    year += 400;   // the calendar repeats every 400 years; keeps year 0 from going negative
    int w = (year + year / 4 - year / 100 + year / 400 + offsets[(month - 1) % 12] + day) % 7;
    return w < 0 ? w + 7 : w;
}

void sayTime(std::uint16_t hour, std::uint16_t minute) {
    speakWords(numberToWords(hour), true);
    sound::playWord(hour <= 1 ? "_hora" : "_horas");
    if (minute != 0) {
        speakWords(numberToWords(minute), false);
        sound::playWord(minute == 1 ? "_minuto" : "_minutos");
    }
}

void sayDate(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
    sound::playWord(std::string("_") + weekdays[weekdayOf(day, month, year)]);
    if (day == 1) sound::playWord("_primeir");
    else speakWords(numberToWords(day), false);
    sound::playWord("_de");
    if (month >= 1 && month <= 12) sound::playWord(("_" + std::string(months[month - 1])).substr(0, 8));
    sound::playWord("_de");
    if (year >= 2100) {
        // "dois mil e" plus the last two digits would name another year (2150) or none
        // (2100): from 2100 on the whole number is read.
        speakWords(numberToWords(year), false);
        return;
    }
    if (year >= 2000) speakWords(numberToWords(2000), false);
    if (year > 2000) sound::playWord("_e");
    if (year % 100 != 0) speakWords(numberToWords(year % 100), false);
}

void speakTime() {
    std::uint16_t hour, minute, second, hundredths;
    console::clockTime(hour, minute, second, hundredths);
    sayTime(hour, minute);
}

void speakDate() {
    std::uint16_t year, month, day, weekday;
    console::todayDate(year, month, day, weekday);
    sayDate(day, month, year);
}

}  // namespace vocabulary
