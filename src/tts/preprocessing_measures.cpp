/*
 * Recognises sums, dates, clock times, the number sign and units by scanning ahead from a position
 * and turning what it finds into words. The three readers scan with a local index and touch `out`
 * and `p` only once the whole form has been checked, so a refusal at any step leaves the caller's
 * state as it was. Amounts go through cardinalWords, and countWords and counted then add the
 * agreement with the noun. The tables and literals with accents are UTF-8 and pass through
 * fromUtf8 before they are compared with the text or joined to it. unitAfterNumber appends nothing
 * and leaves the wording to its caller.
 */
#include "tts/preprocessing_measures.h"

#include <sstream>
#include <vector>

#include "tts/preprocessing.h"
#include "tts/text.h"

namespace tts {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Gives '\0' past the end, so the scanners can look ahead without a length check of their own;
// '\0' is no digit, which also ends the loop in digitsAt.
char at(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }
std::size_t digitsAt(const std::string& s, std::size_t i) {
    std::size_t n = 0;
    while (isDigit(at(s, i + n))) ++n;
    return n;
}
// The n characters from i must all be digits, as nothing is checked here. The sum would wrap
// silently past 64 bits, so callers bound n first: readMoney lets at most 15 digits through. With
// n = 0 the result is 0, which readMoney uses for an amount without cents.
std::uint64_t valueOf(const std::string& s, std::size_t i, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < n; ++k) v = v * 10 + static_cast<std::uint64_t>(s[i + k] - '0');
    return v;
}
// A form ends where no letter or digit goes on with it.
bool endsForm(const std::string& s, std::size_t i) { return !isTextLetter(at(s, i)) && !isDigit(at(s, i)); }

// Digits after a decimal comma, as the plain number rules read them: each leading
// zero said, then the rest as one number.
std::string decimalDigits(const std::string& digits) {
    std::string text;
    std::size_t i = 0;
    // Stops one short of the end, so the last digit goes to cardinalWords even when it is a zero:
    // "05" gives "zero " and then the words for 5, "00" gives "zero " and then the words for 0.
    while (i + 1 < digits.size() && digits[i] == '0') {
        text += "zero ";
        ++i;
    }
    return text + trimText(cardinalWords(valueOf(digits, i, digits.size() - i)));
}

// There is no gender here: readMoney passes false to counted for each currency, so a currency with
// a feminine name would need a change there too.
struct Currency {
    const char* sign;
    const char* one;
    const char* many;
};
const Currency currencies[] = {{"R$", "real", "reais"}, {"US$", "dólar", "dólares"}, {"€", "euro", "euros"}};

const char* const monthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                  "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

struct UnitName {
    const char* key;
    const char* one;
    const char* many;
    bool feminine;
};
// Longer keys first where one begins another ("km/h" before "km").
const UnitName unitNames[] = {
    {"km/h", "quilômetro por hora", "quilômetros por hora", false},
    {"m/s", "metro por segundo", "metros por segundo", false},
    {"km²", "quilômetro quadrado", "quilômetros quadrados", false},
    {"m²", "metro quadrado", "metros quadrados", false},
    {"m³", "metro cúbico", "metros cúbicos", false},
    {"km", "quilômetro", "quilômetros", false},
    {"Km", "quilômetro", "quilômetros", false},
    {"cm", "centímetro", "centímetros", false},
    {"mm", "milímetro", "milímetros", false},
    {"m", "metro", "metros", false},
    {"kg", "quilo", "quilos", false},
    {"Kg", "quilo", "quilos", false},
    {"mg", "miligrama", "miligramas", false},
    {"g", "grama", "gramas", false},
    {"ml", "mililitro", "mililitros", false},
    {"mL", "mililitro", "mililitros", false},
    {"l", "litro", "litros", false},
    {"L", "litro", "litros", false},
    {"h", "hora", "horas", true},
    {"min", "minuto", "minutos", false},
    {"KB", "quilobaite", "quilobaites", false},
    {"kB", "quilobaite", "quilobaites", false},
    {"MB", "megabaite", "megabaites", false},
    {"GB", "gigabaite", "gigabaites", false},
    {"TB", "terabaite", "terabaites", false},
    {"°C", "grau Celsius", "graus Celsius", false},
    {"°", "grau", "graus", false},
};

// p may equal s.size() but not exceed it, or compare throws std::out_of_range. Callers step past a
// character only after seeing it there.
bool startsWith(const std::string& s, std::size_t p, const std::string& key) { return s.compare(p, key.size(), key) == 0; }

// The noun after a count, in agreement with it.
std::string counted(std::uint64_t value, bool feminine, const std::string& one, const std::string& many) {
    // Only exactly 1 takes the singular, so a count of zero gets the plural noun.
    return countWords(value, feminine) + ' ' + (value == 1 ? one : many);
}

// "mil", "milhão" ... written as a word after the amount ("R$ 2,5 milhões").
std::size_t scaleWordAfter(const std::string& s, std::size_t p, std::string& word) {
    // The length returned includes this blank, so the caller can add it straight to its position.
    if (at(s, p) != ' ') return 0;
    for (const char* w : {"mil", "milhão", "milhões", "bilhão", "bilhões", "trilhão", "trilhões"}) {
        std::string key = fromUtf8(w);
        // The letter test keeps "mil", which is tried first, from matching the start of "milhões":
        // the "h" after it refuses the match and the loop goes on to the longer words.
        if (startsWith(s, p + 1, key) && !isTextLetter(at(s, p + 1 + key.size()))) {
            word = key;
            return 1 + key.size();
        }
    }
    return 0;
}

}  // namespace

std::string countWords(std::uint64_t value, bool feminine) {
    std::string words = trimText(cardinalWords(value));
    // Only exact multiples of a million take "de": 2000000 does, 2500000 does not.
    if (value >= 1000000 && value % 1000000 == 0) words += " de";   // "um milhão de reais"
    if (!feminine) return words;
    // Only the words after the last of milhão, bilhão ... agree with a feminine noun.
    std::istringstream in(words);
    std::vector<std::string> list;
    for (std::string w; in >> w;) list.push_back(w);
    std::size_t from = 0;
    // `from` ends up just after the last scale word, so in 2000002 the "dois" before "milhões"
    // stays masculine and the final one becomes "duas". Without a scale word it stays 0 and the
    // whole list is open to change.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].rfind("milh", 0) == 0 || list[i].rfind("bilh", 0) == 0 || list[i].rfind("trilh", 0) == 0) from = i + 1;
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string& w = list[i];
        if (i >= from) {
            // Whole words are compared, so other words pass unchanged. For the hundreds the last
            // "o" is replaced: "duzentos" becomes "duzentas".
            if (w == "um") w = "uma";
            else if (w == "dois") w = "duas";
            else if (w.size() > 5 && w.compare(w.size() - 5, 5, "entos") == 0) w.replace(w.size() - 2, 1, "a");
        }
        text += (text.empty() ? "" : " ") + w;
    }
    return text;
}

bool readMoney(const std::string& s, std::size_t& p, std::string& out) {
    // Converted once, on the first call, and in the order of `currencies`, because the loop below
    // uses one index for both.
    static const std::vector<std::string> signs = [] {
        std::vector<std::string> list;
        for (const Currency& c : currencies) list.push_back(fromUtf8(c.sign));
        return list;
    }();
    if (p > 0 && isTextLetter(s[p - 1])) return false;
    for (std::size_t i = 0; i < signs.size(); ++i) {
        const Currency& c = currencies[i];
        const std::string& sign = signs[i];
        if (!startsWith(s, p, sign)) continue;
        std::size_t q = p + sign.size();
        if (at(s, q) == ' ' || at(s, q) == '\xA0') ++q;
        if (!isDigit(at(s, q))) return false;
        // The whole amount, its thousands apart by full stops.
        std::string whole;
        // Joins the groups of thousands: "1.234.567" gives "1234567". A full stop is taken only
        // when exactly three digits follow, so the one that ends a sentence stays in the text.
        for (;;) {
            std::size_t n = digitsAt(s, q);
            whole += s.substr(q, n);
            q += n;
            if (at(s, q) == '.' && digitsAt(s, q + 1) == 3) ++q;
            else break;
        }
        std::string cents;
        if (at(s, q) == ',' && isDigit(at(s, q + 1))) {
            std::size_t n = digitsAt(s, q + 1);
            if (n > 2) return false;   // not a sum of money: read as a plain decimal
            cents = s.substr(q + 1, n);
            q += 1 + n;
        }
        // The limit of 15 digits keeps valueOf within 64 bits, and endsForm refuses an amount that
        // runs on into a letter or digit.
        if (whole.size() > 15 || !endsForm(s, q)) return false;
        std::uint64_t value = valueOf(whole, 0, whole.size());
        std::string one = fromUtf8(c.one), many = fromUtf8(c.many), scale;
        // With a scale word, the digits after the comma are a decimal fraction and not cents. "R$
        // 1 mil" drops the number and gives "mil reais", and the scales from "milhão" up put "de"
        // before the currency.
        if (std::size_t n = scaleWordAfter(s, q, scale)) {
            // "dois vírgula cinco milhões de reais", "cinco mil reais"
            std::string number = value == 1 && cents.empty() && scale == "mil" ? "" : trimText(cardinalWords(value)) + ' ';
            if (!cents.empty()) number += fromUtf8("vírgula ") + decimalDigits(cents) + ' ';
            out += number + scale + (scale == "mil" ? " " : " de ") + many;
            p = q + n;
            return true;
        }
        // A single digit after the comma counts tens of cents: "3,5" gives 50, "3,05" gives 5.
        std::uint64_t centValue = valueOf(cents, 0, cents.size()) * (cents.size() == 1 ? 10 : 1);
        std::string text;
        // Zero of the currency is said only when there are no cents either: "R$ 0,50" gives the
        // cents alone, "R$ 0,00" still gives "reais".
        if (value > 0 || centValue == 0) text = counted(value, false, one, many);
        if (centValue > 0) text += (text.empty() ? "" : " e ") + counted(centValue, false, "centavo", "centavos");
        out += text;
        p = q;
        return true;
    }
    return false;
}

bool readDateOrTime(const std::string& s, std::size_t& p, std::string& out) {
    // A digit or slash just before p means p lies inside a longer number or a chain of slashes,
    // whose tail must not be read as a date or time.
    if (p > 0 && (isDigit(s[p - 1]) || s[p - 1] == '/')) return false;
    std::size_t first = digitsAt(s, p);
    if (first < 1 || first > 2) return false;
    std::uint64_t leading = valueOf(s, p, first);
    std::size_t q = p + first;

    // day/month/year, the year of four digits or two
    if (at(s, q) == '/') {
        std::size_t m = digitsAt(s, q + 1);
        // Both slashes are required, so a fraction such as "1/2" is refused here.
        if (m < 1 || m > 2 || at(s, q + 1 + m) != '/') return false;
        std::uint64_t month = valueOf(s, q + 1, m);
        std::size_t yq = q + 2 + m, y = digitsAt(s, yq);
        if ((y != 2 && y != 4) || at(s, yq + y) == '/' || isTextLetter(at(s, yq + y))) return false;
        // The month range also keeps the index into monthNames within its twelve entries.
        if (leading < 1 || leading > 31 || month < 1 || month > 12) return false;
        // A year of two digits is read like decimals, keeping its leading zero: "05" gives "zero"
        // and then the words for 5.
        std::string year = y == 4 ? trimText(cardinalWords(valueOf(s, yq, y))) : decimalDigits(s.substr(yq, y));
        out += (leading == 1 ? std::string("primeiro") : trimText(cardinalWords(leading))) + " de " +
               fromUtf8(monthNames[month - 1]) + " de " + year;
        p = yq + y;
        return true;
    }

    // hours "h" minutes, the minutes of two digits: 10h30, 7h05min; or 10:30h, where
    // the h tells a time from a score or a ratio
    bool colon = at(s, q) == ':';
    // Exactly two digits must follow, so "10h5" and "10h305" are both refused.
    if ((at(s, q) != 'h' && !colon) || digitsAt(s, q + 1) != 2 || leading > 23) return false;
    std::uint64_t minutes = valueOf(s, q + 1, 2);
    std::size_t end = q + 3;
    // After a colon the closing "h" is required; after "h" the ending "min" or "m" is optional,
    // and is taken only when no letter follows it.
    if (colon) {
        if (at(s, end) != 'h') return false;
        ++end;
    } else if (startsWith(s, end, "min") && !isTextLetter(at(s, end + 3))) {
        end += 3;
    } else if (at(s, end) == 'm' && !isTextLetter(at(s, end + 1))) {
        end += 1;
    }
    if (minutes > 59 || !endsForm(s, end)) return false;
    // Hours are feminine, so 2 gives "duas horas" and 21 ends in "uma", while the minutes below
    // are counted as masculine.
    std::string text = countWords(leading, true) + (leading <= 1 ? " hora" : " horas");   // "zero hora", "uma hora"
    if (minutes > 0) text += " e " + counted(minutes, false, "minuto", "minutos");
    out += text;
    p = end;
    return true;
}

bool readNumberSign(const std::string& s, std::size_t& p, std::string& out) {
    if ((s[p] != 'n' && s[p] != 'N') || (p > 0 && isTextLetter(s[p - 1]))) return false;
    std::size_t q = p + 1;
    if (at(s, q) == '.') ++q;
    if (at(s, q) != '\xBA' && at(s, q) != '\xB0') return false;   // º, or the degree sign typed for it
    ++q;
    // "nºs" is the plural form and gives "números".
    bool plural = at(s, q) == 's';
    if (plural) ++q;
    if (isTextLetter(at(s, q))) return false;
    out += fromUtf8(plural ? "números" : "número");
    p = q;
    return true;
}

// The first key that matches and ends there wins, so the table order decides. The length is
// counted from p and includes the blank: for " kg" after "75" it is 3. endsForm keeps "m" from
// matching the start of "metros".
Unit unitAfterNumber(const std::string& s, std::size_t p) {
    std::size_t q = p + (at(s, p) == ' ' ? 1 : 0);
    for (const UnitName& u : unitNames) {
        std::string key = fromUtf8(u.key);
        if (startsWith(s, q, key) && endsForm(s, q + key.size()))
            return {q + key.size() - p, fromUtf8(u.one), fromUtf8(u.many), u.feminine};
    }
    return {};
}

}  // namespace tts
