#include "platform/directory.h"

#include <algorithm>
#include <set>

#include "formats/text_case.h"
#include "formats/codepage.h"
#include "platform/directory_host.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr std::size_t longNameLimit = 260;

std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(formats::upperCp1252(static_cast<std::uint8_t>(c)));
    return out;
}

bool globMatch(const std::string& name, const std::string& pattern) {
    // Iterative match with one backtracking point: the last '*' seen.
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || formats::upperCp1252(static_cast<unsigned char>(pattern[p])) ==
                                             formats::upperCp1252(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The long name in code page 1252 and whether it converts back to the host's bytes.
// Bytes that are not UTF-8 are read as code page 1252 (names written by older
// systems), so they at least show as the letters they were meant to be.
std::string shownName(const std::string& host, bool& exact) {
    std::string out;
    exact = true;
    std::size_t pos = 0;
    while (pos < host.size()) {
        std::size_t start = pos;
        char32_t c = formats::decodeUtf8(host, pos);
        bool malformed = c == 0xFFFD && !(pos - start == 3 && host.compare(start, 3, "\xEF\xBF\xBD") == 0);
        if (malformed) {
            pos = start + 1;
            out += host[start];
            exact = false;
            continue;
        }
        int byte = formats::unicodeToCp1252(c);
        if (byte < 32 || byte == 127) {
            // Not in the code page, or a control character the screen would not show.
            out += '?';
            exact = false;
        } else {
            out += static_cast<char>(byte);
            // The core reads '\\' as a separator, so such a name goes by its short one.
            if (byte == '\\') exact = false;
        }
    }
    if (out.size() > longNameLimit) {
        out.resize(longNameLimit);
        exact = false;
    }
    if (exact && formats::cp1252ToUtf8(out) != host) exact = false;
    return out;
}

bool shortNameCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 128) return true;
    return std::string_view("$%'-_@~`!(){}^#&").find(static_cast<char>(c)) != std::string_view::npos;
}

// A name that already has the 8.3 form (ignoring case) is its own short name.
bool fitsShortForm(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    std::size_t dot = name.find('.');
    if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return false;
    std::size_t baseLength = dot == std::string::npos ? name.size() : dot;
    std::size_t extLength = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (baseLength < 1 || baseLength > 8 || extLength > 3) return false;
    if (dot != std::string::npos && extLength == 0) return false;
    for (char c : name)
        if (c != '.' && !shortNameCharacter(formats::upperCp1252(static_cast<unsigned char>(c)))) return false;
    return true;
}

std::string shortPart(const std::string& s) {
    std::string out;
    for (char ch : s) {
        auto c = formats::upperCp1252(static_cast<unsigned char>(ch));
        if (c == ' ' || c == '.') continue;
        out += shortNameCharacter(c) ? static_cast<char>(c) : '_';
    }
    return out;
}

// Gives every record its short name: names of the 8.3 form keep themselves (the first
// of names equal but for case), the others get the first free BASE~N.EXT, in the
// order of their host names, so the same directory always gives the same names.
void assignShortNames(std::vector<FindRecord>& records) {
    std::set<std::string> taken;
    std::vector<FindRecord*> generated;
    for (FindRecord& r : records) {
        std::string own = upper(r.name);
        if (r.exactName && fitsShortForm(r.name) && taken.insert(own).second)
            r.shortName = own;
        else
            generated.push_back(&r);
    }
    for (FindRecord* r : generated) {
        std::size_t dot = r->name.find_last_of('.');
        std::string base, ext;
        if (dot == std::string::npos || dot == 0) {
            base = shortPart(r->name);
        } else {
            base = shortPart(r->name.substr(0, dot));
            ext = shortPart(r->name.substr(dot + 1)).substr(0, 3);
        }
        if (base.empty()) base = "_";
        for (unsigned n = 1;; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string candidate = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
            if (taken.insert(candidate).second) {
                r->shortName = candidate;
                break;
            }
        }
    }
}

constexpr char separator = pathSeparator;

std::string joinHost(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    // A bare root ("/", "C:\", "C:") takes the name as it is.
    if (directory.back() == separator || detail::hostRootLength(directory) == directory.size()) return directory + name;
    return directory + separator + name;
}

// Every entry of a host directory but "." and "..", with short names, in host order.
bool listHost(const std::string& hostDirectory, std::vector<FindRecord>& out) {
    if (!detail::readHostDirectory(hostDirectory, out)) return false;
    for (FindRecord& r : out) r.name = shownName(r.hostName, r.exactName);
    std::sort(out.begin(), out.end(), [](const FindRecord& a, const FindRecord& b) { return a.hostName < b.hostName; });
    assignShortNames(out);
    return true;
}

// A path (with this host's separators) as its root and its names.
std::vector<std::string> splitPath(const std::string& path, std::string& root) {
    const std::size_t rootLength = detail::hostRootLength(path);
    root = path.substr(0, rootLength);
    std::vector<std::string> parts;
    std::size_t start = rootLength;
    while (start <= path.size()) {
        std::size_t end = path.find(separator, start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

bool matchesPattern(const std::string& name, const std::string& pattern) {
    if (globMatch(name, pattern)) return true;
    // "NAME.*" also names NAME itself: a missing extension counts as an empty one, which
    // any run of stars after the last full stop takes ("*.**", what the chooser makes of
    // "*.*", lists the many programs here that have no extension).
    std::size_t stars = pattern.find_last_not_of('*');
    if (stars == std::string::npos || stars + 1 == pattern.size() || pattern[stars] != '.') return false;
    return name.find('.') == std::string::npos && globMatch(name, pattern.substr(0, stars));
}

std::string hostPath(const std::string& core) {
    // Either separator is read as this host's (files written for the other host have
    // the other).
    std::string path = core;
    std::replace(path.begin(), path.end(), '\\', separator);
    std::replace(path.begin(), path.end(), '/', separator);
    std::string host;
    std::vector<std::string> parts = splitPath(path, host);
    for (const std::string& part : parts) {
        std::string direct = formats::cp1252ToUtf8(part);
        std::string chosen = direct;
        // Only a short name (it holds '~'), a shown name with a character the code page
        // lacks (shown as '?') or one with an accented letter (the host name may be in
        // another encoding) can stand for another host name; a plain name that does not
        // exist is looked for no further, so a missing file costs no directory listing.
        const bool mayStandForAnother =
            std::any_of(part.begin(), part.end(), [](char c) { return c == '~' || c == '?' || static_cast<unsigned char>(c) >= 0x80; });
        if (mayStandForAnother && part != "." && part != ".." && !detail::hostEntryExists(joinHost(host, direct))) {
            std::vector<FindRecord> entries;
            if (listHost(host, entries)) {
                const std::string wanted = upper(part);
                const FindRecord* byShown = nullptr;
                int shownCount = 0;
                bool found = false;
                for (const FindRecord& e : entries) {
                    if (e.shortName == wanted) {
                        chosen = e.hostName;
                        found = true;
                        break;
                    }
                    if (e.name == part) {
                        byShown = &e;
                        ++shownCount;
                    }
                }
                if (!found && shownCount == 1) chosen = byShown->hostName;
            }
        }
        host = joinHost(host, chosen);
    }
    if (host.empty() && !path.empty()) host = ".";
    // A trailing separator stays: it says the path is a directory.
    if (!path.empty() && path.back() == separator && host.back() != separator) host += separator;
    return host;
}

std::string corePath(const std::string& given) {
    // Windows takes '/' for its separator too; on POSIX a '\\' belongs to the name.
    std::string host = given;
    if (separator == '\\') std::replace(host.begin(), host.end(), '/', separator);
    std::string hostSoFar;
    std::vector<std::string> parts = splitPath(host, hostSoFar);
    // The root is kept as the host spells it ("C:\", "\\server\share\").
    std::string core = hostSoFar;
    for (const std::string& part : parts) {
        bool exact = true;
        std::string name = shownName(part, exact);
        if (!exact) {
            std::vector<FindRecord> entries;
            if (listHost(hostSoFar, entries))
                for (const FindRecord& e : entries)
                    if (e.hostName == part) name = e.shortName;
        }
        core = joinHost(core, name);
        hostSoFar = joinHost(hostSoFar, part);
    }
    if (!host.empty() && host.back() == separator && !core.empty() && core.back() != separator) core += separator;
    return core;
}

bool isDirectory(const std::string& core) { return detail::hostIsDirectory(hostPath(core)); }

bool findFiles(const std::string& directory, const std::string& mask, std::vector<FindRecord>& out) {
    std::vector<FindRecord> all;
    out.clear();
    if (!listHost(directory.empty() ? "" : hostPath(directory), all)) return false;
    for (FindRecord& r : all)
        if (matchesPattern(r.name, mask)) out.push_back(std::move(r));
    return true;
}

}  // namespace platform
