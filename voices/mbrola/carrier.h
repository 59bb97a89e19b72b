// The phoneme set of the voice and the nonsense words its diphones are cut from.
//
// Every pair of phonemes is said once, inside a neutral carrier, by the pt-br voice
// of libespeak-ng at one constant pitch: a stressed "pa" before it and an "a" after,
// with a "t" where two vowels would otherwise meet the carrier, so each diphone
// carries only the transition between its own two sounds. The carrier is one word, so
// the engine puts no word gap inside it (the final r and s end a word: a gap after
// them is taken out); a diphone whose recording still falls to digital silence inside
// voiced sound, or whose cut falls on other phonemes than asked for, is refused. The cut runs from the
// middle of the first phoneme to the middle of the second (the steadiest part of
// each), at the sample positions the voice reports for its phonemes.
#pragma once

#include <string>
#include <vector>

namespace mbrolavoice {

inline constexpr int kVoiceRate = 16000;

struct Phoneme {
    std::string name;      // as the phoneme lines write it
    std::string mnemonic;  // what the speech engine is asked to say ("" for the silence)
    bool vowelLike;        // vowels and glides: kept apart from the carrier's vowels
};

// Reads the phoneme list (one name first on each line; ";" starts a comment) and
// gives each its mnemonic. False with `error` naming a phoneme the engine has no
// sound for, or a list without the silence "_".
bool readPhonemeSet(const std::string& path, std::vector<Phoneme>& out, std::string& error);

struct Carrier {
    std::string text;     // engine mnemonics, without [[ ]]; empty for silence-silence
    int firstIndex = -1;  // the first phoneme's position among the spoken phonemes, -1 for "_"
    bool secondIsSilence = false;
};
Carrier carrierFor(const Phoneme& left, const Phoneme& right);

// Samples of the carrier kept on each side of a cut diphone (12.5 ms): more than a
// grain's half at the voice's pitch, so that grains at the diphone's ends are whole.
inline constexpr std::size_t kContext = kVoiceRate / 80;

// The diphone as cut: samples at kVoiceRate, with kContext more on each side, and
// where the first phoneme ends (from the diphone's own first sample).
struct CutDiphone {
    std::vector<float> samples;
    std::size_t boundary = 0;
};

// Says the carrier (in this process: call it in a fresh one) and cuts the diphone.
// False, with `error` saying where, when the cut holds a dropout (zero_runs.h).
bool cutDiphone(const Phoneme& left, const Phoneme& right, CutDiphone& out, std::string& error);

// Says engine mnemonics (without [[ ]]) as cutDiphone says a carrier and checks the
// whole recording for a dropout: false with `error` saying where, or why it could not
// be said.
bool checkCarrier(const std::string& text, std::string& error);

}  // namespace mbrolavoice
