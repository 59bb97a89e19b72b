#include "recording_list.h"

#include <fstream>
#include <set>
#include <sstream>

namespace voicebuilder {

namespace {

std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A name becomes a file name in a directory that other programs also search, so
// keep it to plain printable ASCII with no path characters.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (unsigned char c : name)
        if (c <= 32 || c >= 127 || c == '/' || c == '\\') return false;
    return true;
}

bool parseDirective(const std::string& text, Recording& r, std::string& why) {
    std::istringstream in(text.substr(1));
    std::string word;
    in >> word;
    if (word == "tick") {
        r.source = Source::Tick;
    } else if (word == "dtmf") {
        r.source = Source::DualTone;
        if (!(in >> r.lowHz >> r.highHz) || r.lowHz < 100 || r.highHz <= r.lowHz || r.highHz > 5000) {
            why = "\"@dtmf\" needs two frequencies in Hz, the lower first, below 5000";
            return false;
        }
    } else {
        why = "unknown directive \"@" + word + "\"";
        return false;
    }
    std::string rest;
    if (in >> rest) {
        why = "unexpected \"" + rest + "\" after the directive";
        return false;
    }
    return true;
}

}  // namespace

bool readRecordingList(const std::string& path, std::vector<Recording>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    out.clear();
    std::set<std::string> seen;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trimmed(line).empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return fail("expected a name, a tab and a text");
        Recording r;
        r.line = number;
        r.name = line.substr(0, tab);
        r.text = trimmed(line.substr(tab + 1));
        if (!validName(r.name)) return fail("\"" + r.name + "\" is not a usable file name");
        if (r.text.empty()) return fail("nothing to say for \"" + r.name + "\"");
        if (!seen.insert(r.name).second) return fail("\"" + r.name + "\" is listed twice");
        if (r.text[0] == '@') {
            std::string why;
            if (!parseDirective(r.text, r, why)) return fail(why);
        }
        out.push_back(std::move(r));
    }
    if (out.empty()) {
        error = path + ": lists no recordings";
        return false;
    }
    return true;
}

}  // namespace voicebuilder
