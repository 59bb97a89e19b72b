#include "diphone/units.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "formats/codepage.h"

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

// Walks the string as the synthesizer does, telling the sink what to play.
class Walker {
public:
    Walker(const std::string& phonetic, UnitSink& sink, int wordPause) : s_(phonetic), sink_(sink), wordPause_(wordPause) {}

    void run() {
        while (pos_ < s_.size()) {
            splitSegment(nextSegment(), 1.0);
            if (pos_ < s_.size() && s_[pos_ - 1] != ' ') sink_.silence(wordPause_);
        }
    }

private:
    const std::string& s_;
    UnitSink& sink_;
    int wordPause_;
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
        // A punctuation mark of the rules is a pause, in samples.
        static constexpr struct {
            const char* segment;
            int samples;
        } pauses[] = {{"_,", 4000}, {"_.", 8000}, {"_:", 8000}, {"_;", 6000}};
        for (const auto& p : pauses)
            if (seg == p.segment) {
                sink_.silence(p.samples);
                return {};
            }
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
        sink_.requested(lookupName(name), mode, factor);
        playUnit(name, mode, factor);
    }

    bool found(const std::string& name, int mode, double factor) {
        std::string key = lookupName(name);
        if (key[0] != '_' && key.size() > maxUnitName) return false;   // longer than any index name
        return sink_.play(key, mode, factor);
    }

    void playUnit(std::string name, int mode, double factor) {
        if (name.size() > maxPart) name.resize(maxPart);
        const std::size_t n = name.size();
        if (found(name, mode, factor)) return;
        if (n <= 2) return sink_.noise(lookupName(name));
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
        sink_.nothing(lookupName(name));
    }
};

// Notes what a walk asks for; with `exists`, what each request comes to.
class Recorder : public UnitSink {
public:
    explicit Recorder(const std::function<bool(const std::string&)>* exists) : exists_(exists) {}
    std::vector<UnitRequest> requests;
    UnitResolution resolution;

    void requested(const std::string& name, int mode, double factor) override {
        requests.push_back({name, mode, factor});
        if (exists_ && !known(name)) resolution.missing.push_back(name);
    }
    bool play(const std::string& name, int, double) override {
        if (!exists_) return true;   // only the requests are wanted: no fallbacks
        if (!(*exists_)(name)) return false;
        resolution.played.push_back(name);
        return true;
    }
    void noise(const std::string& name) override { resolution.noise.push_back(name); }
    void nothing(const std::string& name) override { resolution.silent.push_back(name); }

private:
    bool known(const std::string& name) const { return (name[0] == '_' || name.size() <= maxUnitName) && (*exists_)(name); }
    const std::function<bool(const std::string&)>* exists_;
};


}  // namespace

void walkPhonetic(const std::string& phonetic, UnitSink& sink, int wordPause) { Walker(phonetic, sink, wordPause).run(); }

std::vector<UnitRequest> unitRequests(const std::string& phonetic) {
    Recorder recorder(nullptr);
    walkPhonetic(phonetic, recorder, 0);
    return std::move(recorder.requests);
}

std::vector<std::string> unitsNeeded(const std::string& phonetic) {
    std::vector<std::string> names;
    for (const UnitRequest& r : unitRequests(phonetic)) names.push_back(r.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

UnitResolution resolveUnits(const std::string& phonetic, const std::function<bool(const std::string&)>& exists) {
    Recorder recorder(&exists);
    walkPhonetic(phonetic, recorder, 0);
    return std::move(recorder.resolution);
}

bool forEachListedWord(const std::string& path, const std::function<void(const std::string& word)>& word) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        word(formats::isValidUtf8(line) ? formats::utf8ToCp1252(line) : line);
    }
    return true;
}

std::vector<std::pair<long, std::string>> rankByWords(const std::map<std::string, long>& wordsNeeding) {
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& [name, n] : wordsNeeding) rows.emplace_back(n, name);
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    return rows;
}

}  // namespace diphone
