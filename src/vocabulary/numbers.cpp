#include "vocabulary/numbers.h"

#include <cstdio>

namespace vocabulary {

namespace {
const char* const units[10] = {"", "um", "dois", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const teens[10] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                               "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const tens[10] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const hundreds[10] = {"",           "cento",     "duzentos",   "trezentos",  "quatrocentos",
                                  "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Scale words after a group of "001" and after any other nonzero group ("milhão" in code page 1252).
const char* const scaleOne[4] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil "};
const char* const scaleMany[4] = {"trilh\xF5" "es ", "bilh\xF5" "es ", "milh\xF5" "es ", "mil "};

std::string groupWords(const char* g) {
    int h = g[0] - '0', d = g[1] - '0', u = g[2] - '0';
    if (h == 0 && d == 0 && u == 0) return {};
    if (h == 1 && d == 0 && u == 0) return "cem";
    std::string s;
    if (h != 0) {
        s = hundreds[h];
        if (d == 0 && u == 0) return s;
        s += " e ";
    }
    if (d == 1) return s + teens[u];
    if (d != 0) {
        s += tens[d];
        if (u == 0) return s;
        s += " e ";
    }
    if (u != 0) s += units[u];
    return s;
}
}  // namespace

std::string numberToWords(std::uint32_t n) {
    if (n == 0) return "zero";
    char digits[16];
    std::snprintf(digits, sizeof digits, "%015u", n);
    std::string groups[5];
    for (int i = 0; i < 5; ++i) {
        const char* g = digits + 3 * i;
        groups[i] = groupWords(g);
        if (i < 4 && !groups[i].empty()) {
            bool one = g[0] == '0' && g[1] == '0' && g[2] == '1';
            groups[i] += std::string(" ") + (one ? scaleOne[i] : scaleMany[i]);
        }
    }
    int last = 4;
    while (last > 0 && groups[last].empty()) --last;
    std::string result, separator;
    for (int i = 0; i <= last; ++i) {
        if (groups[i].empty()) continue;
        result += i == last ? separator + groups[i] : groups[i];
        separator = "e ";
    }
    if (result.rfind("um mil", 0) == 0 && result.rfind("um milh", 0) != 0) result.erase(0, 3);
    return result;
}

std::string wordSoundName(const std::string& word, bool feminineLast) {
    std::string w;
    for (char c : word) w += c == '\xE3' ? 'a' : c == '\xF5' ? 'o' : c;
    if (w == "dezessete") w = "dezeset";
    std::string name = ("_" + w).substr(0, 8);
    if (feminineLast) {
        if (name == "_um") name = "_uma";
        else if (name == "_dois") name = "_duas";
    }
    return name;
}

}  // namespace vocabulary
