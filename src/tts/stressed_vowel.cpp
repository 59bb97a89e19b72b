#include "tts/stressed_vowel.h"

#include "tts/text.h"

namespace tts {

namespace {

bool isAccented(unsigned char c) {
    switch (c) {
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE9: case 0xEA: case 0xED:
        case 0xF3: case 0xF4: case 0xF5: case 0xFA:   // à á â ã é ê í ó ô õ ú
            return true;
        default: return false;
    }
}

bool isVowel(unsigned char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'w' || c == 'y' || c == 0xFC;
}

bool isAeo(unsigned char c) { return c == 'a' || c == 'e' || c == 'o'; }
bool isGq(unsigned char c) { return c == 'g' || c == 'q'; }

// The letter after position i (1-based) is m or n and the one after that is not a
// vowel (a consonant, the h of nh, or the end of the word).
bool closedByNasal(const std::string& w, int i) {
    std::size_t next = static_cast<std::size_t>(i);
    if (next >= w.size() || (w[next] != 'm' && w[next] != 'n')) return false;
    return next + 1 >= w.size() || !isVowel(static_cast<unsigned char>(w[next + 1]));
}

// The states of the scan from the right; each is named by what was seen last.
enum class State { End, Pen, Seek, SeekIu, PenU, SeekIuU, AfterU, AfterI, AfterIU, AfterCons, AfterM };

}  // namespace

int stressedVowel(const std::string& word) {
    std::string w = lowerText(word);
    int n = static_cast<int>(w.size());
    bool anyVowel = false;
    for (int i = n; i >= 1; --i) {
        unsigned char c = static_cast<unsigned char>(w[i - 1]);
        if (isAccented(c)) return i;
        anyVowel |= isVowel(c);
    }
    if (!anyVowel) return 0;

    State state = State::End;
    int result = 0;
    bool nasalEnd = false;   // the word ends in -am, -em
    int finalI = 0;          // where the word's final i is
    for (int i = n; i >= 1; --i) {
        unsigned char c = static_cast<unsigned char>(w[i - 1]);
        switch (state) {
            case State::End:
                if (isAeo(c)) result = i, state = State::Pen;
                else if (c == 'u') result = i, state = State::AfterU;
                else if (c == 'i') result = finalI = i, state = State::AfterI;
                else if (c == 's') state = State::End;
                else if (c == 'm') state = State::AfterM;
                else state = State::AfterCons;
                break;
            case State::Pen:
                if (c == 'u') state = State::PenU;
                // An i between a, e, o and the final vowel is a glide (praia, ideia,
                // meio): a stressed i there would carry an accent (saía). Before a
                // final -am the verbs of sair, cair keep it a syllable (saiam).
                else if (c == 'i' && i > 1 && isAeo(static_cast<unsigned char>(w[i - 2])) &&
                         !(nasalEnd && w[i - 2] == 'a'))
                    return i - 1;
                else if (isVowel(c)) return i;
                else state = State::Seek;
                break;
            case State::Seek:
                if (isAeo(c)) return i;
                // An i or u before a nasal that closes its syllable is a syllable of its
                // own, never the end of a diphthong (ainda, rainha, moinho, Coimbra).
                if ((c == 'i' || c == 'u') && closedByNasal(w, i)) return i;
                if (c == 'i' || c == 'u') result = i, state = State::SeekIu;
                break;
            case State::SeekIu:
                if (isAeo(c)) return i;
                if (c != 'u') return result;
                state = State::SeekIuU;
                break;
            case State::PenU:
                if (!isGq(c)) return i + 1;
                result = i + 2, state = State::Seek;
                break;
            case State::SeekIuU:
                return isGq(c) ? i + 2 : i + 1;
            case State::AfterU:
                return (isAeo(c) || c == 'i') ? i : result;
            case State::AfterI:
                // The vowel before a final i is the diphthong's; one more vowel before
                // it is a syllable of its own (goleai, torpedeei).
                if (isAeo(c)) {
                    if (result != finalI) return result;
                    result = i;
                } else if (c == 'u') state = State::AfterIU;
                else return result;
                break;
            case State::AfterIU:
                return isGq(c) ? i + 2 : i + 1;
            case State::AfterCons:
                if (isVowel(c)) return i;
                break;
            case State::AfterM:
                if (c == 'i' || c == 'o' || c == 'u') return i;
                if (c == 'a' || c == 'e') result = i, state = State::Pen, nasalEnd = true;
                else state = State::End;
                break;
        }
    }
    return result;
}

}  // namespace tts
