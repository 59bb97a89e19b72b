// Written forms built around numbers that a reader says as a phrase, not digit
// group by digit group: sums of money ("R$ 3,50"), clock times ("10h30"), dates
// ("03/01/2027"), the sign of number ("nº") and the units after a number ("75 kg"),
// with the count and its noun in agreement ("um real", "uma hora", "dois quilos").
// Every text here is code page 1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tts {

// Each reader looks at text[p]. When its form starts there it appends the words
// to `out`, moves p past the form and returns true; otherwise it changes nothing.
bool readMoney(const std::string& text, std::size_t& p, std::string& out);       // at the currency sign
bool readDateOrTime(const std::string& text, std::size_t& p, std::string& out);  // at the first digit
bool readNumberSign(const std::string& text, std::size_t& p, std::string& out);  // at "n" of "nº"

// A unit written after a number that ends at p, with at most one blank between.
struct Unit {
    std::size_t length = 0;   // characters it takes from p; 0 when there is none
    std::string one, many;    // its name for a count of one and for any other
    bool feminine = false;    // the count agrees with it ("uma hora", "duas horas")
};
Unit unitAfterNumber(const std::string& text, std::size_t p);

// A cardinal as it is said before a noun: "duas" horas, "duzentas" horas, "um
// milhão de" metros. `feminine` changes the words of the thousands and units.
std::string countWords(std::uint64_t value, bool feminine);

}  // namespace tts
