#include "tts/prosody.h"

#include <algorithm>
#include <array>

#include "platform/message_box.h"
#include "tts/preprocessing.h"
#include "tts/text.h"

namespace tts {

namespace {

std::string message(const char* utf8) { return fromUtf8(utf8); }

// A failed load: the message, and false for the caller to return.
bool refuse(const std::string& text) {
    platform::showMessage(text);
    return false;
}

bool refuseLine(const char* what, std::size_t index, const std::string& line) {
    return refuse(message("Configuração da prosódia: ") + message(what) + " (linha " + std::to_string(index + 1) +
                  "): " + line);
}

bool skipped(const std::string& line) { return line.empty() || line[0] == '*' || line[0] == ';'; }

// The index of the line after the header, or npos.
std::size_t findSection(const std::vector<std::string>& lines, const std::string& header) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (trimText(lines[i]) == header) return i + 1;
    return std::string::npos;
}

// Calls `read` for every line of the section; stops at the first false.
template <class Read>
bool readSection(const std::vector<std::string>& lines, std::size_t start, Read read) {
    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (skipped(line)) continue;
        if (line[0] == '[') break;
        if (!read(i, line)) return false;
    }
    return true;
}

bool validPattern(const std::string& p) {
    if (p.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (i == 0 && p[i] == '?'))) return false;
    return true;
}

std::string foldCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

bool isNameChar(char c) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return u == '2' || u == '@' || u == '_' || (u >= 'A' && u <= 'Z');
}

// Whether the sentence tagged so far (from the last boundary) asks with a question
// word: one comes before its first word without a key, after function words only
// ("Onde fica?", "O que houve?", but not "Você sabe onde fica?").
bool opensWithQuestionWord(const std::vector<std::string>& tagged) {
    std::size_t start = tagged.size();
    while (start > 0 && tagged[start - 1] != "[--]") --start;
    for (std::size_t i = start; i < tagged.size(); ++i) {
        std::string key = tagged[i].substr(1, 2);
        if (key == questionWordKey || key == questionFunctionKey) return true;
        if (key == "XX") return false;
    }
    return false;
}

}  // namespace

struct Prosody::Reader {
    Prosody& p;

    bool readDuration(std::size_t index, const std::string& line) {
        std::size_t eq = line.find('=');
        std::string wrong = message("Configuração da prosódia: fonema errado: ") + line;
        if (eq == std::string::npos) return refuse(wrong);
        if (p.durations_.size() == maxDurations) return refuseLine("fonemas demais", index, line);
        PhonemeDuration d{trimText(line.substr(0, eq)).substr(0, 2), 100};
        if (!readInteger(line.substr(eq + 1), d.milliseconds)) {
            platform::showMessage(wrong);
            d.milliseconds = 100;
        }
        p.durations_.push_back(d);
        return true;
    }

    bool readKey(std::size_t index, const std::string& line) {
        std::size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : upperText(trimText(line.substr(eq + 1))).substr(0, 2);
        // A key takes exactly two places in the tagged lines: a shorter one would shift
        // the word that follows it.
        if (key.size() != 2) return refuse(message("Configuração da prosódia: chave errada: ") + line);
        if (p.keys_.size() == maxKeys) return refuseLine("chaves demais", index, line);
        p.keys_.push_back({upperText(trimText(line.substr(0, eq))), key});
        return true;
    }

    bool readProsodyLine(std::size_t index, const std::string& asRead) {
        std::string line = upperText(asRead);
        if (line.rfind("HERTZ=", 0) == 0) {
            if (!readInteger(line.substr(6), p.baseHertz_)) return refuseLine("frequência errada", index, asRead);
            return true;
        }
        static const std::string declinationHeader = fromUtf8("DECLINAÇÃO=");
        if (line.rfind(declinationHeader, 0) == 0) {
            // Two integers: the fall in percent per second of speech, and the most it falls.
            std::string rest = line.substr(declinationHeader.size());
            std::size_t comma = rest.find(',');
            Declination read;
            if (comma == std::string::npos || !readInteger(rest.substr(0, comma), read.percentPerSecond) ||
                !readInteger(rest.substr(comma + 1), read.mostPercent) || read.percentPerSecond < 0 || read.mostPercent < 0 ||
                read.mostPercent > 90)
                return refuseLine("DECLINAÇÃO precisa de dois números (por segundo, no máximo até 90)", index, asRead);
            p.declination_ = read;
            return true;
        }
        if (line.rfind("TABHERTZ=", 0) == 0) {
            std::string rest = line.substr(9);
            std::array<int, 10> read{};
            std::size_t start = 0;
            for (int i = 0; i < 10; ++i) {
                if (start > rest.size()) return refuseLine("TABHERTZ precisa de dez números", index, asRead);
                std::size_t comma = rest.find(',', start);
                std::string field = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!readInteger(field, read[i])) return refuseLine("TABHERTZ precisa de dez números", index, asRead);
                start = comma == std::string::npos ? rest.size() + 1 : comma + 1;
            }
            p.levels_ = read;
            return true;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) return refuse(message("Configuração da prosódia: chave errada: ") + asRead);
        if (p.patterns_.size() == maxPatterns) return refuseLine("padrões demais", index, asRead);
        TProsodia pattern;
        pattern.pattern = trimText(line.substr(eq + 1));
        if (!validPattern(pattern.pattern)) return refuseLine("padrão errado", index, asRead);
        std::string fields = trimText(line.substr(0, eq));
        std::string* slots[3] = {&pattern.previousKey, &pattern.ownKey, &pattern.nextKey};
        std::size_t start = 0;
        for (std::string* slot : slots) {
            if (start > fields.size()) break;
            std::size_t bar = fields.find('|', start);
            *slot = fields.substr(start, bar == std::string::npos ? std::string::npos : bar - start).substr(0, 3);
            start = bar == std::string::npos ? fields.size() + 1 : bar + 1;
        }
        p.patterns_.push_back(pattern);
        return true;
    }

    bool readLines(const std::vector<std::string>& lines) {
        std::size_t at = findSection(lines, message("[DURAÇÃO]"));
        if (at == std::string::npos) return refuse(message("Duração dos difones errada ou ausente"));
        if (!readSection(lines, at, [this](std::size_t i, const std::string& l) { return readDuration(i, l); })) return false;
        at = findSection(lines, "[CHAVES]");
        if (at == std::string::npos) return refuse(message("Prosódia: palavras chaves ausentes"));
        if (!readSection(lines, at, [this](std::size_t i, const std::string& l) { return readKey(i, l); })) return false;
        std::sort(p.keys_.begin(), p.keys_.end(), [](const TChave& a, const TChave& b) { return a.word < b.word; });
        at = findSection(lines, message("[PROSÓDIA]"));
        if (at == std::string::npos) return refuse(message("Prosódia: especificações ausentes"));
        return readSection(lines, at, [this](std::size_t i, const std::string& l) { return readProsodyLine(i, l); });
    }
};

void Prosody::clearProsody() {
    durations_.clear();
    keys_.clear();
    patterns_.clear();
    baseHertz_ = defaultBaseFrequency;
    declination_ = {};
}

void Prosody::loadDiphoneLines(const std::vector<std::string>& lines) {
    diphones_.clear();
    for (const std::string& raw : lines) {
        std::string line = trimText(raw);
        if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
        std::size_t i = 0;
        while (i < line.size() && isNameChar(line[i])) ++i;
        std::string first = line.substr(0, i);
        while (i < line.size() && !isNameChar(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && isNameChar(line[i])) ++i;
        diphones_.push_back(foldCase(first + "-" + line.substr(start, i - start)));
    }
    std::sort(diphones_.begin(), diphones_.end());
}

bool Prosody::loadProsodyText(const std::string& text) {
    clearProsody();
    if (Reader{*this}.readLines(splitLines(text))) return true;
    clearProsody();
    return false;
}

bool Prosody::loadProsody(const std::string& fileName) {
    clearProsody();
    std::vector<std::string> lines;
    if (!readTextLines(fileName, lines)) return refuse(message("Configuração da prosódia não foi achada"));
    if (Reader{*this}.readLines(lines)) return true;
    clearProsody();
    return false;
}

bool Prosody::loadDiphoneList(const std::string& fileName) {
    std::vector<std::string> lines;
    if (!readTextLines(fileName, lines)) {
        diphones_.clear();
        return false;
    }
    loadDiphoneLines(lines);
    return true;
}

void Prosody::loadDiphoneListText(const std::string& text) { loadDiphoneLines(splitLines(text)); }
void Prosody::releaseDiphoneList() { diphones_.clear(); }
std::size_t Prosody::diphoneCount() const { return diphones_.size(); }

bool Prosody::hasDiphone(const std::string& pair) const {
    return std::binary_search(diphones_.begin(), diphones_.end(), foldCase(pair));
}

std::string Prosody::findKey(const std::string& word) const {
    std::string w = upperText(word);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), w, [](const TChave& k, const std::string& v) { return k.word < v; });
    return (it != keys_.end() && it->word == w) ? it->key : std::string();
}

std::vector<std::string> Prosody::tagWords(const std::string& text) const {
    std::vector<std::string> tagged{"[--]"};
    std::size_t i = 0, n = text.size();
    while (true) {
        while (i < n && text[i] == ' ') ++i;
        if (i >= n) break;
        std::string key, word;
        if (text[i] == '.' && i + 1 < n && text[i + 1] == '.') {
            key = ".-";
            word = ".";
            while (i < n && text[i] == '.') ++i;
        } else if (!isTextLetter(text[i])) {
            key = std::string(2, text[i]);
            word = std::string(1, text[i]);
            ++i;
            // A run of question or exclamation marks, blanks between them or not (what a
            // row of characters the code page cannot hold becomes), ends one sentence:
            // one pause, not one for each.
            if (word == "?" || word == "!")
                for (std::size_t next = i; next < n && (text[next] == '?' || text[next] == '!' || text[next] == ' ');) {
                    if (text[next++] != ' ') i = next;
                }
        } else {
            std::size_t start = i;
            while (i < n && isTextLetter(text[i])) ++i;
            word = text.substr(start, i - start);
            key = findKey(word);
            if (key.empty()) key = "XX";
        }
        if (key == "??" && opensWithQuestionWord(tagged)) key = whQuestionKey;
        tagged.push_back("[" + key + "]" + word);
        if (word[0] == '!' || word[0] == '.' || word[0] == '?') tagged.push_back("[--]");
    }
    return tagged;
}

std::vector<std::string> Prosody::choosePatterns(const std::vector<std::string>& tagged) const {
    auto keyOf = [&](std::size_t i) { return tagged[i].size() >= 3 ? tagged[i].substr(1, 2) : std::string(); };
    std::vector<std::string> out;
    out.reserve(tagged.size());
    char previousLast = '5';
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        std::string previous = i > 0 ? keyOf(i - 1) : "", own = keyOf(i), next = i + 1 < tagged.size() ? keyOf(i + 1) : "";
        std::string pattern = "555";
        for (const TProsodia& p : patterns_) {
            if ((p.previousKey.empty() || p.previousKey == previous) && (p.ownKey.empty() || p.ownKey == own) &&
                (p.nextKey.empty() || p.nextKey == next)) {
                pattern = p.pattern;
                break;
            }
        }
        if (pattern[0] == '?') pattern[0] = previousLast;
        previousLast = pattern[2];
        out.push_back(pattern + "|" + (tagged[i].size() > 4 ? tagged[i].substr(4) : std::string()));
    }
    return out;
}

double Prosody::declinationFactor(long elapsedMs) const {
    double fall = declination_.percentPerSecond * static_cast<double>(elapsedMs) / 1000.0;
    return 1.0 - std::min(fall, static_cast<double>(declination_.mostPercent)) / 100.0;
}
int Prosody::pitchLevel(char digit) const { return (digit >= '0' && digit <= '9') ? levels_[digit - '0'] : 0; }

}  // namespace tts
