// The REGEDIT4 reader: a line at a time, every line that cannot be read noted and
// passed over, so one bad line costs that line and nothing else.
#include <cstddef>

#include "formats/text_case.h"
#include "formats/registry_file.h"

namespace formats {

namespace {

struct RootName {
    const char* name;
    RegistryKey root;
};
// Only these full names are matched, in any letter case. A short form such as HKLM finds no row,
// so its header counts as unreadable.
constexpr RootName rootNames[] = {
    {"HKEY_CLASSES_ROOT", registryClassesRoot}, {"HKEY_CURRENT_USER", registryCurrentUser},
    {"HKEY_LOCAL_MACHINE", registryLocalMachine}, {"HKEY_USERS", registryUsers},
    {"HKEY_CURRENT_CONFIG", registryCurrentConfig}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs from both ends; a text of nothing else gives "".
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Case is folded byte by byte through upperCp1252. The size test comes first because the loop
// indexes `b` by the length of `a`.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperCp1252(static_cast<std::uint8_t>(a[i])) != upperCp1252(static_cast<std::uint8_t>(b[i])))
            return false;
    return true;
}

// `path` is `key` or lies under it.
bool isWithin(const std::string& path, const std::string& key) {
    // The separator is tested right after the key's length, so "Foobar" does not count as lying
    // under "Foo" while "Foo\bar" does.
    if (path.size() == key.size()) return sameName(path, key);
    return path.size() > key.size() && path[key.size()] == '\\' && sameName(path.substr(0, key.size()), key);
}

// Lets a caller's "\Software\" compare equal to a stored "Software". Separators between names stay
// as they are.
std::string withoutOuterSeparators(const std::string& path) {
    std::size_t a = 0, b = path.size();
    while (a < b && path[a] == '\\') ++a;
    while (b > a && path[b - 1] == '\\') --b;
    return path.substr(a, b - a);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted text starting at `at` (the opening quote); `at` ends past the closing one.
bool readQuoted(const std::string& line, std::size_t& at, std::string& out) {
    out.clear();
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\') {
            // A backslash may only escape another backslash or a quote; before anything else, or
            // at the end of the line, it makes the whole text unreadable. "C:\\a" in the file
            // becomes C:\a.
            if (++at == line.size() || (line[at] != '\\' && line[at] != '"')) return false;
            c = line[at];
        }
        out += c;
    }
    return false;
}

// hex:BYTES (or hex(TYPE):BYTES): two-digit bytes between commas.
bool readHexBytes(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    std::string rest = trimmed(text);
    // No bytes at all is valid data of length zero.
    if (rest.empty()) return true;
    std::size_t at = 0;
    while (true) {
        while (at < rest.size() && isBlank(rest[at])) ++at;
        int value = 0, digits = 0;
        // Takes one or two digits. A third is left in place and then fails the comma test, so
        // "123" is refused while "a" reads as 10.
        for (int d; at < rest.size() && (d = hexDigit(rest[at])) >= 0 && digits < 2; ++at, ++digits) value = value * 16 + d;
        // Each comma must be followed by a byte, so "01," fails here on its second pass.
        if (digits == 0) return false;
        out.push_back(static_cast<std::uint8_t>(value));
        while (at < rest.size() && isBlank(rest[at])) ++at;
        if (at == rest.size()) return true;
        if (rest[at++] != ',') return false;
    }
}

// Fills in the type and data, or the deleted mark, from the text after '='. On false the entry may
// be half filled; parseRegistryText then drops it.
bool readValueData(const std::string& text, RegistryEntry& entry) {
    // Only the bare dash deletes; a quoted "-" is ordinary text and goes to the next branch.
    if (text == "-") {
        entry.deleted = true;
        return true;
    }
    if (!text.empty() && text[0] == '"') {
        std::size_t at = 0;
        std::string value;
        if (!readQuoted(text, at, value) || !trimmed(text.substr(at)).empty()) return false;
        entry.type = registryString;
        entry.data.assign(value.begin(), value.end());
        // The terminator is part of the stored data: "ab" gives three bytes, an empty text gives
        // one.
        entry.data.push_back(0);
        return true;
    }
    // The prefixes are matched on a lower-case copy of the same length, so offsets found in it
    // also hold in `text`.
    std::string lower;
    for (char c : text) lower += static_cast<char>(formats::lowerCp1252(static_cast<std::uint8_t>(c)));
    if (lower.rfind("dword:", 0) == 0) {
        std::string digits = trimmed(text.substr(6));
        // At most eight digits, so the value cannot overflow 32 bits.
        if (digits.empty() || digits.size() > 8) return false;
        std::uint32_t value = 0;
        for (char c : digits) {
            int d = hexDigit(c);
            if (d < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        entry.type = registryDword;
        // Low byte first whatever the host's order: dword:10 is 16 and is stored as 10 00 00 00 in
        // hex.
        for (int i = 0; i < 4; ++i) entry.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return true;
    }
    if (lower.rfind("hex:", 0) == 0) {
        entry.type = registryBinary;
        return readHexBytes(text.substr(4), entry.data);
    }
    if (lower.rfind("hex(", 0) == 0) {
        std::size_t close = lower.find("):", 4);
        // The type's digits start at index 4, so a close at 4 means none were given and one beyond
        // 12 means more than eight.
        if (close == std::string::npos || close == 4 || close > 12) return false;
        std::uint32_t type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            int d = hexDigit(lower[i]);
            if (d < 0) return false;
            type = type * 16 + static_cast<std::uint32_t>(d);
        }
        entry.type = type;
        // The bytes are kept as written; unlike quoted text, a string type given in hex gets no
        // terminator added.
        return readHexBytes(text.substr(close + 2), entry.data);
    }
    return false;
}

// Expects a line that starts with '[', as the caller has checked. [-HKEY_USERS\Foo\] gives a
// deleted entry with root registryUsers and path "Foo".
bool readKeyHeader(const std::string& line, RegistryEntry& entry) {
    // The last bracket closes the header, so a key name may itself contain ']'. Only blanks may
    // follow it.
    std::size_t close = line.find_last_of(']');
    if (close == std::string::npos || !trimmed(line.substr(close + 1)).empty()) return false;
    std::string inside = line.substr(1, close - 1);
    entry.isKey = true;
    if (!inside.empty() && inside[0] == '-') {
        entry.deleted = true;
        inside.erase(0, 1);
    }
    std::size_t slash = inside.find('\\');
    std::string rootName = inside.substr(0, slash);
    // 0 stands for no root and stays if no name matches, which makes the return below false.
    entry.root = 0;
    for (const RootName& r : rootNames)
        if (sameName(rootName, r.name)) entry.root = r.root;
    entry.path = slash == std::string::npos ? "" : withoutOuterSeparators(inside.substr(slash));
    return entry.root != 0 && entry.path.find("\\\\") == std::string::npos;
}

}  // namespace

// Splits the text into lines first, since a value may need to take in the lines after it, then
// reads them in order. `out` is cleared even when the result is false.
bool parseRegistryText(const std::string& text, RegistryFile& out) {
    out = RegistryFile{};
    std::vector<std::string> lines;
    // `<=` lets an empty text, or the end after a final newline, yield one last empty line; the
    // break ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::size_t first = 0;
    while (first < lines.size() && trimmed(lines[first]).empty()) ++first;
    if (first == lines.size() || trimmed(lines[first]) != "REGEDIT4") return false;

    bool inKey = false;   // values belong to the last key header that could be read
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        // Counted from 1 and fixed before any lines are joined, so a problem in a continued value
        // names the line it starts on.
        std::size_t number = i + 1;
        std::string line = trimmed(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        auto problem = [&](const char* what) { out.problems.push_back("line " + std::to_string(number) + ": " + what); };
        if (line[0] == '[') {
            RegistryEntry key;
            // An unreadable header also ends the key before it; otherwise its values would be
            // filed under that earlier key.
            inKey = readKeyHeader(line, key);
            if (!inKey) {
                problem("a key that cannot be read; its values are passed over");
                continue;
            }
            // A deleted key takes no values; any that follow are noted as outside a key.
            inKey = !key.deleted;
            out.entries.push_back(std::move(key));
            continue;
        }
        if (line[0] != '@' && line[0] != '"') {
            problem("neither a key nor a value");
            continue;
        }
        RegistryEntry value;
        std::size_t at = 0;
        if (line[0] == '@') {
            at = 1;
        } else if (!readQuoted(line, at, value.name)) {
            problem("a value name that cannot be read");
            continue;
        }
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size() || line[at] != '=') {
            problem("a value without '='");
            continue;
        }
        std::string data = trimmed(line.substr(at + 1));
        // Binary data may go on over lines that end in '\'.
        bool isHex = data.size() >= 3 && (data[0] == 'h' || data[0] == 'H');
        // Advancing `i` here keeps the outer loop from reading the joined lines again. Joining
        // comes before the inKey test so that a refused value takes its continuation lines with
        // it.
        while (isHex && !data.empty() && data.back() == '\\' && i + 1 < lines.size()) {
            data.pop_back();
            data += trimmed(lines[++i]);
        }
        if (!inKey) {
            problem("a value outside any key");
            continue;
        }
        if (!readValueData(data, value)) {
            problem("a value that cannot be read");
            continue;
        }
        // A value entry carries no root or path: it belongs to the nearest key header before it,
        // so the order of entries must be kept.
        out.entries.push_back(std::move(value));
    }
    return true;
}

// Entries are replayed in file order and the last one that bears on the key decides. A header for
// A\B also makes A present, even after an earlier deletion of A.
RegistryAnswer findRegistryKey(const RegistryFile& file, RegistryKey root, const std::string& path) {
    std::string wanted = withoutOuterSeparators(path);
    RegistryAnswer answer = RegistryAnswer::silent;
    for (const RegistryEntry& e : file.entries) {
        if (!e.isKey || e.root != root) continue;
        // Deleting a key or one above it removes the wanted key. An empty path means the root
        // itself, which any undeleted header under that root shows to exist.
        if (e.deleted && isWithin(wanted, e.path)) answer = RegistryAnswer::deleted;
        else if (!e.deleted && (isWithin(e.path, wanted) || wanted.empty())) answer = RegistryAnswer::present;
    }
    return answer;
}

// `found` must not be null. It receives a pointer into file.entries, valid only while that vector
// is left unchanged.
RegistryAnswer findRegistryValue(const RegistryFile& file, RegistryKey root, const std::string& path,
                                 const std::string& valueName, const RegistryEntry** found) {
    std::string wanted = withoutOuterSeparators(path);
    RegistryAnswer answer = RegistryAnswer::silent;
    *found = nullptr;
    bool underWanted = false;   // the values that follow belong to the key asked for
    for (const RegistryEntry& e : file.entries) {
        if (e.isKey) {
            // Values count only under a header for exactly this key, not for one below it.
            underWanted = !e.deleted && e.root == root && sameName(e.path, wanted);
            // Deleting the key or a parent also discards a value found earlier in the file; a
            // later header can bring in a new one.
            if (e.deleted && e.root == root && isWithin(wanted, e.path)) {
                answer = RegistryAnswer::deleted;
                *found = nullptr;
            }
            continue;
        }
        if (!underWanted || !sameName(e.name, valueName)) continue;
        // No early return: a later line for the same name replaces or deletes the earlier one.
        answer = e.deleted ? RegistryAnswer::deleted : RegistryAnswer::present;
        *found = e.deleted ? nullptr : &e;
    }
    return answer;
}

}  // namespace formats
