#include "tts/preprocessing.h"

#include <array>

#include "platform/message_box.h"
#include "tts/preprocessing_measures.h"
#include "tts/text.h"

namespace tts {

namespace {

// The word tables, converted once from the UTF-8 of this source.
struct Words {
    std::array<std::string, 10> units, teens, tens, hundreds;
    std::array<std::string, 10> ordinalUnits, ordinalTens, ordinalHundreds;
    std::string thousandth;
    std::array<std::string, 256> symbols;
};

const Words& words() {
    static const Words w = [] {
        Words t;
        const char* units[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};
        const char* teens[] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                               "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
        const char* tens[] = {"", "", "vinte", "trinta", "quarenta", "cinqüenta", "sessenta", "setenta", "oitenta", "noventa"};
        const char* hundreds[] = {"",           "cento",     "duzentos",   "trezentos",  "quatrocentos",
                                  "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
        const char* ordUnits[] = {"", "primeiro", "segundo", "terceiro", "quarto", "quinto", "sexto", "sétimo", "oitavo", "nono"};
        const char* ordTens[] = {"",           "décimo",    "vigésimo",     "trigésimo", "quadragésimo",
                                 "quinquagésimo", "sexagésimo", "septuagésimo", "octagésimo", "nonagésimo"};
        const char* ordHundreds[] = {"",            "centésimo",     "ducentésimo",    "tricentésimo",  "quadrigentésimo",
                                     "quingentésimo", "seiscentésimo", "septigentésimo", "octigentésimo", "nongentésimo"};
        for (int i = 0; i < 10; ++i) {
            t.units[i] = fromUtf8(units[i]);
            t.teens[i] = fromUtf8(teens[i]);
            t.tens[i] = fromUtf8(tens[i]);
            t.hundreds[i] = fromUtf8(hundreds[i]);
            t.ordinalUnits[i] = fromUtf8(ordUnits[i]);
            t.ordinalTens[i] = fromUtf8(ordTens[i]);
            t.ordinalHundreds[i] = fromUtf8(ordHundreds[i]);
        }
        t.thousandth = fromUtf8("milésimo");

        // Spoken names of symbols, digits and letters; the small letters take the
        // names of their capitals but for j and n.
        const char* low[] = {
            "espaço", "exclamação", "aspas", "sustenido", "cifrão", "porcento", "é comercial", "apóstrofo",
            "abre parênteses", "fecha parênteses", "asterisco", "mais", "vírgula", "traço", "ponto", "barra",
            "zéro", "um", "dois", "três", "quatro", "cinco", "seis", "séte", "oito", "nóve",
            "dois pontos", "ponto e vírgula", "menor que", "igual", "maior que", "interrogação", "arrôba",
            "a", "bê", " sê", " dê", "é", "éfe", "jê", "agá", "i", "jóta", "cá", "éle", "ême", "êne", "ó",
            "pê", "quê", "érre", "ésse", "tê", "u", "vê", "dábliu", "xis", "ípsilon", "zê",
            "abre colchete", "barra invertida", "fecha colchete", "circunflexo", "sublinhado", "crase"};
        static_assert(sizeof low / sizeof low[0] == 96 - 32 + 1);
        for (int c = 32; c <= 96; ++c) t.symbols[c] = fromUtf8(low[c - 32]);
        for (int c = 97; c <= 122; ++c) t.symbols[c] = t.symbols[c - 32];
        t.symbols[106] = fromUtf8("jota");
        t.symbols[110] = fromUtf8("ene");
        const char* braces[] = {"abre chave", "barra vertical", "fecha chave", "til"};
        for (int c = 123; c <= 126; ++c) t.symbols[c] = fromUtf8(braces[c - 123]);
        const char* high[] = {
            "exclamação reversa", "centavos de dólar", "libras", "símbolo de moeda", "iene", "barra interrompida",
            "parágrafo", "trema", "copyright", "ordinal feminino", "Aspas esquerdas", "negação", "hífen",
            "Marca registrada", "mácron", "grau", "mais ou menos", "elevado ao quadrado", "elevado ao cubo",
            "acento agudo", "mi", "pi", "ponto no meio", "cedilha", "expoente um", "ordinal masculino",
            "aspas direitas", "um quarto", "um meio", "três quartos", "interrogação reversa",
            "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A É", "Cê cedilha",
            "É grave", "É agudo", "É circunflexo", "É com trema", "I grave", "I agudo", "I circunflexo",
            "I com trema", "Dê cortado", "N com til", "Ó grave", "Ó agudo", "Ó circunflexo", "Ó com til",
            "Ó tremado", "vezes", "Ó cortado", "U grave", "U agudo", "U circunflexo", "U com trema"};
        static_assert(sizeof high / sizeof high[0] == 220 - 161 + 1);
        for (int c = 161; c <= 220; ++c) t.symbols[c] = fromUtf8(high[c - 161]);
        for (int c = 224; c <= 255; ++c) t.symbols[c] = t.symbols[c - 32];
        return t;
    }();
    return w;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isConsonant(char c) {
    unsigned char u = static_cast<unsigned char>(upperChar(c));
    if (u >= 'B' && u <= 'Z') return u != 'E' && u != 'I' && u != 'O' && u != 'U';
    return u == 0xC7 || u == 0xD1;   // Ç Ñ
}

bool isKeptPunctuation(char c) {
    switch (c) {
        case ' ': case '!': case '(': case ')': case ',': case '.': case ':': case ';': case '?': return true;
        default: return false;
    }
}

// Words of one group of three digits.
std::string groupWords(int h, int t, int u) {
    const Words& w = words();
    if (h == 0 && t == 0 && u == 0) return {};
    if (h == 1 && t == 0 && u == 0) return "cem";
    std::string text;
    if (h != 0) {
        text += w.hundreds[h];
        if (t == 0 && u == 0) return text;
        text += " e ";
    }
    if (t == 1) return text + w.teens[u];
    if (t >= 2) {
        text += w.tens[t];
        if (u == 0) return text;
        text += " e ";
    }
    if (u >= 1) text += w.units[u];
    return text;
}

class Reader {
public:
    Reader(const std::string& text, const Abbreviations& abbreviations)
        : s_(text), n_(text.size()), abbreviations_(abbreviations) {}

    std::string run() {
        while (p_ < n_) step();
        return out_;
    }

private:
    const std::string& s_;
    std::size_t n_;
    const Abbreviations& abbreviations_;
    std::size_t p_ = 0;
    std::size_t plainRunEnd_ = 0;   // the end of the last run of digits found without a dash
    std::string out_;

    char at(std::size_t i) const { return i < n_ ? s_[i] : '\0'; }
    bool has(std::size_t i) const { return i < n_; }

    void step() {
        char c = s_[p_];
        if (p_ > 0 && s_[p_ - 1] == ' ' && c == '-' && has(p_ + 1) && s_[p_ + 1] == ' ') {
            out_ += ',';
            ++p_;
        } else if (c == '-' && has(p_ + 1) && isDigit(s_[p_ + 1])) {
            out_ += "menos ";
            ++p_;
        } else if (readMoney(s_, p_, out_) || readNumberSign(s_, p_, out_)) {
            // read as a phrase: "três reais", "número"
        } else if (isDigit(c)) {
            if (readDateOrTime(s_, p_, out_)) return;
            std::size_t start = out_.size();
            std::uint64_t value = 0;
            bool cardinal = number(value), decimals = false;
            out_ += ' ';
            while (p_ + 1 < n_ && (s_[p_] == ',' || s_[p_] == '.') && isDigit(s_[p_ + 1])) {
                out_ += s_[p_] == ',' ? fromUtf8("vírgula ") : std::string("ponto ");
                ++p_;
                std::uint64_t ignored;
                number(ignored);
                out_ += ' ';
                decimals = true;
            }
            if (cardinal) countedUnit(start, value, decimals);
        } else if (isTextLetter(c)) {
            word();
        } else if (c == '.' && at(p_ + 1) == '.' && at(p_ + 2) == '.') {
            out_ += "... ";
            p_ += 3;
        } else if (c == '.' && has(p_ + 1) && s_[p_ + 1] != ' ') {
            out_ += " ponto ";
            ++p_;
        } else if (isKeptPunctuation(c)) {
            out_ += c;
            ++p_;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            ++p_;
        } else {
            out_ += ' ' + symbolName(c) + ' ';
            ++p_;
        }
    }

    void word() {
        std::size_t start = p_;
        bool consonantsOnly = true;
        while (p_ < n_ && isTextLetter(s_[p_])) {
            if (!isConsonant(s_[p_])) consonantsOnly = false;
            ++p_;
            if (p_ < n_ && s_[p_] == '-') ++p_;
        }
        std::string run = s_.substr(start, p_ - start);
        std::string word = run;
        if (consonantsOnly && !(at(p_) == '.' && !abbreviations_.findAbbreviation(run).empty())) {
            word.clear();
            for (char c : run) word += symbolName(c);
        }
        if (at(p_) == '.' && at(p_ + 1) == ' ') {
            std::string expansion = abbreviations_.findAbbreviation(word);
            if (!expansion.empty()) {
                out_ += expansion;
                ++p_;
                return;
            }
        }
        out_ += word;
    }

    // A unit after the number: its name in agreement with the count. A whole count
    // is read again, so that it agrees with the unit ("uma hora", "um milhão de metros").
    void countedUnit(std::size_t start, std::uint64_t value, bool decimals) {
        Unit unit = unitAfterNumber(s_, p_);
        if (unit.length == 0) return;
        if (!decimals) out_.replace(start, std::string::npos, countWords(value, unit.feminine) + ' ');
        out_ += !decimals && value == 1 ? unit.one : unit.many;
        p_ += unit.length;
    }

    // Appends the number at p and gives its value; true when it was read as a cardinal.
    bool number(std::uint64_t& value) {
        const Words& w = words();
        // A long run of digits is read as many numbers; once a run is known to hold
        // no dash, the numbers after the first need not look through it again.
        bool dashed = false;
        std::size_t end = p_;
        if (p_ >= plainRunEnd_) {
            while (end < n_ && (isDigit(s_[end]) || s_[end] == '-')) dashed |= s_[end++] == '-';
            if (!dashed) plainRunEnd_ = end;
        }
        if (dashed) {
            for (; p_ < end; ++p_) out_ += ' ' + (s_[p_] == '-' ? fromUtf8("traço") : w.units[s_[p_] - '0']);
            return false;
        }
        std::string prefix;
        while (p_ + 1 < n_ && s_[p_] == '0' && isDigit(s_[p_ + 1])) {
            prefix += "zero ";
            ++p_;
        }
        constexpr std::uint64_t limit = 1000000000000000ULL;
        value = 0;
        while (p_ < n_) {
            char c = s_[p_];
            if (isDigit(c) && value < limit) {
                value = value * 10 + static_cast<std::uint64_t>(c - '0');
                ++p_;
            } else if (c == '.' && isDigit(at(p_ + 1)) && isDigit(at(p_ + 2)) && isDigit(at(p_ + 3)) &&
                       !isDigit(at(p_ + 4))) {
                ++p_;
            } else {
                break;
            }
        }
        char a = at(p_), b = at(p_ + 1), d = at(p_ + 2);
        auto ordinal = [&](char gender, std::size_t marks, const char* plural) {
            out_ += ordinalWords(gender, value) + plural;
            p_ += marks;
        };
        if (a == '\xBA') ordinal('m', 1, "");
        else if (a == 'o' && b == '.') ordinal('m', 2, "");
        else if (a == '\xAA') ordinal('f', 1, "");
        else if (a == 'a' && b == '.') ordinal('f', 2, "");
        else if (a == 'o' && b == 's' && d == '.') ordinal('m', 3, "s");
        else if (a == 'a' && b == 's' && d == '.') ordinal('f', 3, "s");
        else {
            out_ += prefix + cardinalWords(value);
            return true;
        }
        return false;
    }
};

}  // namespace

bool isTextLetter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
    switch (u | 0x20) {   // the small letter of an accented capital
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE7: case 0xE9: case 0xEA: case 0xEC:
        case 0xED: case 0xF1: case 0xF3: case 0xF4: case 0xF5: case 0xF9: case 0xFA: case 0xFC:
            return u >= 0xC0;
        default: return false;
    }
}

bool Abbreviations::loadAbbreviationsText(const std::string& text, const std::string& source) {
    entries_.clear();
    std::vector<std::string> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = trimText(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        if (entries_.size() == maxAbbreviations) {
            // More than the table holds: refuse the file rather than keep a part.
            entries_.clear();
            platform::showMessage(fromUtf8("Abreviaturas demais: ") + source + ", linha " + std::to_string(i + 1));
            return false;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) entries_.push_back({"", line});
        else entries_.push_back({upperText(trimText(line.substr(0, eq))), trimText(line.substr(eq + 1))});
    }
    return true;
}

bool Abbreviations::loadAbbreviations(const std::string& fileName) {
    std::string text;
    entries_.clear();
    return readTextFile(fileName, text) && loadAbbreviationsText(text, fileName);
}

std::size_t Abbreviations::abbreviationCount() const { return entries_.size(); }

std::string Abbreviations::findAbbreviation(const std::string& word) const {
    std::string key = upperText(word);
    if (key.empty()) return {};
    for (const Abbreviation& a : entries_)
        if (a.key == key) return a.expansion;
    return {};
}

std::string symbolName(char c) { return words().symbols[static_cast<unsigned char>(c)]; }

std::string cardinalWords(std::uint64_t value) {
    if (value == 0) return "zero";
    std::string digits = std::to_string(value);
    if (digits.size() > 15) {
        // Beyond the trillions there are no scale words: read such a number digit by
        // digit rather than lose its first digits.
        std::string spelled;
        for (char d : digits) spelled += (spelled.empty() ? "" : " ") + words().units[d - '0'];
        return spelled;
    }
    digits.insert(0, 15 - digits.size(), '0');
    static const char* const one[5] = {"trilhão ", "bilhão ", "milhão ", "mil ", ""};
    static const char* const many[5] = {"trilhões ", "bilhões ", "milhões ", "mil ", ""};
    std::string texts[5];
    int last = -1;
    for (int g = 0; g < 5; ++g) {
        int h = digits[g * 3] - '0', t = digits[g * 3 + 1] - '0', u = digits[g * 3 + 2] - '0';
        texts[g] = groupWords(h, t, u);
        if (!texts[g].empty() && g < 4) texts[g] += ' ' + fromUtf8((h == 0 && t == 0 && u == 1) ? one[g] : many[g]);
        if (!texts[g].empty()) last = g;
    }
    std::string result;
    bool earlier = false;
    for (int g = 0; g <= last; ++g) {
        if (g == last && earlier) result += "e ";
        if (!texts[g].empty()) earlier = true;
        result += texts[g];
    }
    if (result.rfind("um mil", 0) == 0 && result.rfind("um milh", 0) != 0) result.erase(0, 3);
    return result;
}

std::string ordinalWords(char gender, std::uint64_t value) {
    if (value >= 2000) return cardinalWords(value);
    if (value == 0) return "zero";
    const Words& w = words();
    int digit[4] = {int(value % 10), int(value / 10 % 10), int(value / 100 % 10), int(value / 1000 % 10)};
    const std::array<std::string, 10>* tables[3] = {&w.ordinalUnits, &w.ordinalTens, &w.ordinalHundreds};
    std::string text;
    for (int place = 0; place < 4; ++place) {
        if (digit[place] == 0) continue;
        std::string word = place < 3 ? (*tables[place])[digit[place]] : w.thousandth;
        if (gender == 'f') word.back() = 'a';
        text = word + ' ' + text;
    }
    return trimText(text);
}

std::string preprocessText(const std::string& text, const Abbreviations& abbreviations) {
    std::string source = text.size() == 1 ? symbolName(text[0]) : text;
    return Reader(source, abbreviations).run();
}

}  // namespace tts
