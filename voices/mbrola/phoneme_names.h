// The names of the phoneme list (voices/tts/PHONEMES): the first word of every line
// that is not empty and does not begin with ";". Read by the voice builder, and by the
// tests and benchmarks that go through every pair of the set.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mbrolavoice {

inline std::vector<std::string> readPhonemeNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> names;
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        if (words >> name) names.push_back(name);
    }
    return names;
}

}  // namespace mbrolavoice
