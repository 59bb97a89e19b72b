#include "database.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "wav_writer.h"

namespace unitbuilder {

namespace {

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return voicebuilder::writeFileWhole(path, bytes, error);
}

}  // namespace

std::vector<std::uint8_t> quantise(const std::vector<double>& samples, double gain) {
    std::vector<std::uint8_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<std::uint8_t>(128 + std::clamp(std::lround(samples[i] * gain), -128L, 127L));
    return out;
}

bool writeDatabase(const std::string& dir, const std::string& name, std::vector<Unit> units, std::string& error) {
    std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.name < b.name; });
    std::vector<std::uint8_t> index, data;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        if (u.name.empty() || u.name.size() > 8 || (i > 0 && u.name == units[i - 1].name)) {
            error = "unit \"" + u.name + "\" cannot go into the index";
            return false;
        }
        if (u.samples.empty() || u.samples.size() > 65535) {
            error = "unit " + u.name + " has " + std::to_string(u.samples.size()) + " samples";
            return false;
        }
        diphone::encodeIndexRecord(
            {u.name, static_cast<std::uint16_t>(u.samples.size()), static_cast<std::uint32_t>(data.size())}, index);
        data.insert(data.end(), u.samples.begin(), u.samples.end());
    }
    // The data first: an index never points into a data file older than itself.
    return writeFile(dir + "/" + name + ".DIF", data, error) && writeFile(dir + "/" + name + ".IND", index, error);
}

bool readIndex(const std::string& path, std::vector<diphone::IndexRecord>& records, std::string& error) {
    records.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    records = diphone::decodeIndex(b);
    return true;
}

}  // namespace unitbuilder
