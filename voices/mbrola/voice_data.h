// Turning the cut diphones into the synthesizer's database: one pitch period for
// the whole voice (measured on its vowels), a mark on every period of every diphone,
// the levels of the diphones matched where they join, one gain for everything.
#pragma once

#include <string>
#include <vector>

#include "carrier.h"
#include "voice_database.h"

namespace mbrolavoice {

// The period, in samples, that autocorrelation finds strongest in `s`; 0 when none
// between 60 and 400 Hz stands out.
double measurePeriod(const std::vector<float>& s, int rate);

// Marks on the given period, each moved to the nearest strong peak of the same
// polarity so a grain centres on a glottal pulse; always at least one.
std::vector<std::uint32_t> placeMarks(const std::vector<float>& s, double period);

// `cuts[l * n + r]` is the diphone of phonemes l and r. Fills the database.
bool assembleDatabase(const std::vector<Phoneme>& phonemes, std::vector<CutDiphone>& cuts, kmbrola::Database& db,
                      std::string& error);

// The diphone list of a database, one "left-right" a line, sorted.
std::string diphoneList(const kmbrola::Database& db);

// The registry file that tells where the voice lies, in code page 1252; a name the
// code page cannot write is given by its short name (the voice must then exist).
// False when such a name has no file to be reached through.
bool registryFile(const std::string& voicePath, std::string& out, std::string& error);

}  // namespace mbrolavoice
