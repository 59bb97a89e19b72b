#include "diphone/units.h"

#include <algorithm>
#include <string_view>

namespace diphone {

namespace {

constexpr std::size_t maxSegment = 40;
constexpr std::size_t joinLimit = 8;     // a "/" joins units while the segment is this short
constexpr std::size_t maxPart = 12;

bool in(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }
bool isPhoneticVowel(char c) { return in(c, "AEIOUaeiouwy"); }
bool isPhoneticConsonant(char c) { return in(c, "bcdfgjklmnpqrstvxz"); }
bool isGlide(char c) { return c == 'w' || c == 'y'; }
bool isVowelMark(char c) { return c == '^' || c == '~'; }
bool isStressed(char c) { return in(c, "AEIOU"); }
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

std::string lookupName(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// Walks the string as the synthesizer does; with `exists` it also follows the
// fallbacks of every unit that is not found.
class Planner {
public:
    Planner(const std::string& phonetic, const std::function<bool(const std::string&)>* exists)
        : s_(phonetic), exists_(exists) {}

    std::vector<UnitRequest> requests;
    UnitResolution resolution;

    void run() {
        while (pos_ < s_.size()) splitSegment(nextSegment(), 1.0);
    }

private:
    const std::string& s_;
    const std::function<bool(const std::string&)>* exists_;
    std::size_t pos_ = 0;
    int mode_ = 1;

    std::string nextSegment() {
        if (s_[pos_] == '[') {
            mode_ = 1;
            ++pos_;
        }
        std::string seg;
        auto keep = [&](char c) {
            if (seg.size() < maxSegment) seg += c;
        };
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == ']') break;
            if (c == '/') {
                if (seg.size() > joinLimit) break;
                ++pos_;
                continue;
            }
            if (c == '_') {
                keep('_');
                if (pos_ + 1 < s_.size()) keep(s_[pos_ + 1]);
                pos_ = std::min(pos_ + 2, s_.size());
                continue;
            }
            keep(c);
            ++pos_;
        }
        if (pos_ < s_.size()) ++pos_;
        if (seg == "_," || seg == "_." || seg == "_:" || seg == "_;") seg.clear();   // a pause
        return seg;
    }

    void splitSegment(std::string s, double factor) {
        if (s.size() > maxSegment) s.resize(maxSegment);
        const std::size_t n = s.size();
        if (n == 0) return;
        if (n == 1) return playPart(s, factor);
        if (n > 2) {
            if (isPhoneticConsonant(s[0]) && isPhoneticConsonant(s[1]) && !startsWith(s, "dj") &&
                !startsWith(s, "nh") && !startsWith(s, "rr") && !startsWith(s, "ks") && !startsWith(s, "tch")) {
                playPart(s.substr(0, 1), 1.0);
                return splitSegment(s.substr(1), factor);
            }
            if (endsWith(s, "rr")) {
                splitSegment(s.substr(0, n - 2), factor);
                return playPart("rr", factor);
            }
            if (isPhoneticConsonant(s[n - 1])) {
                splitSegment(s.substr(0, n - 1), factor);
                return splitSegment(s.substr(n - 1), factor);
            }
        }
        if (isGlide(s[n - 1])) {
            if (isPhoneticVowel(s[n - 2]) && n > 2) {
                splitSegment(s.substr(0, n - 1), 0.6);
                return playPart(s.substr(n - 2, 2), factor);
            }
            // A mark before the glide follows the diphthong: "ma~y" is "ma^" and "ay~".
            // A mark and a glide alone have no vowel to carry them and play as written.
            if (isVowelMark(s[n - 2]) && n >= 3) {
                if (n > 3) splitSegment(s[n - 2] == '~' ? s.substr(0, n - 2) + "^" : s.substr(0, n - 1), 0.6);
                return playPart(std::string{s[n - 3], s[n - 1], s[n - 2]}, factor);
            }
        }
        if (s != "_s" && s[n - 1] == 's') {
            splitSegment(s.substr(0, n - 1), 0.7);
            return playPart("s", factor);
        }
        playPart(s, factor);
    }

    void playPart(std::string p, double factor) {
        if (p.size() > maxPart) p.resize(maxPart);
        if (p.empty()) return;
        if (p[0] == '_') {
            if (p.size() > 1) request("_" + std::to_string(static_cast<unsigned char>(p[1])), mode_, factor);
            return;
        }
        bool stressed = false;
        std::string name = "$";
        for (char c : p) {
            if (isStressed(c)) {
                mode_ = 2;
                stressed = true;
            }
            if (c == '^' || c == '~') {
                request(name + (c == '^' ? "CIRC" : "TIL"), mode_, factor);
                name = "$";
            } else if (name.size() < maxPart) {
                name += c;
            }
        }
        if (name != "$") request(name, mode_, factor);
        if (stressed) mode_ = 0;
    }

    void request(const std::string& name, int mode, double factor) {
        requests.push_back({lookupName(name), mode, factor});
        if (exists_ && !found(name)) resolution.missing.push_back(lookupName(name));
        if (exists_) playUnit(name, mode, factor);
    }

    bool found(const std::string& name) const {
        std::string key = lookupName(name);
        if (key[0] != '_' && key.size() > maxUnitName) return false;   // longer than any index name
        return (*exists_)(key);
    }

    void playUnit(std::string name, int mode, double factor) {
        if (name.size() > maxPart) name.resize(maxPart);
        const std::size_t n = name.size();
        if (found(name)) {
            resolution.played.push_back(lookupName(name));
            return;
        }
        if (n <= 2) {
            resolution.noise.push_back(lookupName(name));
            return;
        }
        const char last = name[n - 1];
        if (isPhoneticVowel(last)) {
            playUnit(name.substr(0, n - 1), mode, factor * 0.9);
            return playUnit(std::string("$") + last, mode, factor);
        }
        if (endsWith(name, "CIRC") && n >= 7) {
            playUnit(name.substr(0, n - 5), mode, factor * 0.9);
            return playUnit("$" + name.substr(n - 5), mode, factor);
        }
        if (endsWith(name, "TIL")) {
            std::string b = name.substr(0, n - 3);
            char bl = b.back();
            if (in(bl, "iuIU")) playUnit(b, mode, factor * 0.9);
            else playUnit(b + "CIRC", 2, factor * 0.9);
            return playUnit("$nn", 1, 0.9);
        }
        resolution.silent.push_back(lookupName(name));
    }
};

}  // namespace

std::vector<UnitRequest> unitRequests(const std::string& phonetic) {
    Planner planner(phonetic, nullptr);
    planner.run();
    return std::move(planner.requests);
}

std::vector<std::string> unitsNeeded(const std::string& phonetic) {
    std::vector<std::string> names;
    for (const UnitRequest& r : unitRequests(phonetic)) names.push_back(r.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

UnitResolution resolveUnits(const std::string& phonetic, const std::function<bool(const std::string&)>& exists) {
    Planner planner(phonetic, &exists);
    planner.run();
    return std::move(planner.resolution);
}

}  // namespace diphone
