#include "vocabulary/numbers.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "formats/riff.h"
#include "diphone/synthesizer.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "sound/sound.h"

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

namespace {
constexpr std::size_t wordSamplesMax = 30000;

void playCollected(std::vector<std::uint8_t>& image, std::size_t& count) {
    if (count == 0) return;
    formats::buildWavHeader(image.data(), static_cast<std::uint32_t>(count), 11025, 8, 1);
    sound::playImageAndWait(image.data(), formats::wavHeaderSize + count);
    sound::waitWhileSpeaking();
    count = 0;
}
}  // namespace

void speakWords(const std::string& words, bool feminine) {
    std::vector<std::uint8_t> image(formats::wavHeaderSize + wordSamplesMax);
    std::size_t count = 0;
    std::vector<std::string> list;
    for (std::size_t at = 0; at < words.size();) {
        std::size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        if (end > at) list.push_back(words.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string name = wordSoundName(list[i], feminine && i + 1 == list.size());
        const std::string path = diphone::lettersDirectory() + name + ".wav";
        std::ifstream file(platform::hostPath(path), std::ios::binary);
        std::size_t size = 0;
        if (file) {
            file.seekg(0, std::ios::end);
            size = static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0));
        }
        // Samples start at byte 44 of a word file; a shorter file has none, a longer
        // one is taken up to what one image holds. A word without its recording is
        // the beep, in its place among the others.
        if (size <= formats::wavHeaderSize) {
            playCollected(image, count);
            sound::missingSound(path);
            continue;
        }
        std::size_t samples = std::min(size - formats::wavHeaderSize, wordSamplesMax);
        if (count + samples > wordSamplesMax) playCollected(image, count);
        file.seekg(static_cast<std::streamoff>(formats::wavHeaderSize));
        file.read(reinterpret_cast<char*>(image.data() + formats::wavHeaderSize + count), static_cast<std::streamsize>(samples));
        count += static_cast<std::size_t>(file.gcount());
    }
    playCollected(image, count);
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
