/*
 * Turns the text of a key script into a list of entries, one line at a time. The first word picks
 * the kind of entry and the rest is its argument, from which key strokes are built. A wait makes
 * no entry: its time is held back and given to the next stroke or chord. Parsing stops at the
 * first bad line, and entries from the lines before it stay in the caller's vector.
 */
#include "platform/headless/keyscript.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "formats/codepage.h"

namespace platform {

namespace {
// The lambda takes unsigned char because tolower is undefined for negative values.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

bool parseKeyScript(const std::string& text, std::vector<ScriptEntry>& entries, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // -1 means no wait was read. Two waits add up: 100 and then 50 give 150. "wait 0" gives 0,
    // which is a timed entry and not the same as -1.
    int pendingDelay = -1;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::size_t space = line.find(' ', start);
        std::string verb = lowerCase(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
        // Just one space is cut off, so further leading spaces belong to the text that "type"
        // enters.
        std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (verb == "wait") {
            char* end = nullptr;
            long ms = std::strtol(argument.c_str(), &end, 10);
            // strtol stops at the first character it cannot use: "10ms" stops at 'm' and fails,
            // while a blank after the number is accepted.
            if (argument.empty() || ms < 0 || (end && *end && !std::isspace(static_cast<unsigned char>(*end))))
                return fail("wait needs a number of milliseconds, not '" + argument + "'");
            pendingDelay = (pendingDelay < 0 ? 0 : pendingDelay) + static_cast<int>(ms);
        } else if (verb == "type") {
            if (argument.empty()) return fail("type needs a text");
            // A character without a code is typed as the keyboard delivers it.
            std::string bytes = formats::utf8ToCp1252(argument, static_cast<char>(formats::characterOutsideCodePage));
            for (char c : bytes) {
                ScriptEntry e;
                e.line = number;
                e.delayMs = pendingDelay;
                // The first character alone carries the delay. After "wait 200", "type ab" gives
                // 'a' a delay of 200 and 'b' -1, so 'b' comes when the program next waits for a
                // key.
                pendingDelay = -1;
                e.keys.push_back(strokeForCharacter(static_cast<std::uint8_t>(c)));
                entries.push_back(e);
            }
        } else if (verb == "key") {
            std::string combo = argument;
            while (!combo.empty() && std::isspace(static_cast<unsigned char>(combo.back()))) combo.pop_back();
            KeyStroke k;
            if (!parseKeyCombo(combo, k)) return fail("unknown key '" + combo + "'");
            ScriptEntry e;
            e.line = number;
            e.delayMs = pendingDelay;
            pendingDelay = -1;
            e.keys.push_back(k);
            entries.push_back(e);
        } else if (verb == "chord") {
            ScriptEntry e;
            e.line = number;
            e.chord = true;
            std::istringstream names(argument);
            std::string name;
            while (names >> name) {
                KeyStroke k;
                if (!parseKeyCombo(name, k)) return fail("unknown key '" + name + "'");
                e.keys.push_back(k);
            }
            if (e.keys.empty()) return fail("chord needs keys");
            e.delayMs = pendingDelay;
            pendingDelay = -1;
            entries.push_back(e);
        } else {
            return fail("unknown entry '" + verb + "' (type, key, chord, wait or #)");
        }
    }
    return true;
}

}  // namespace platform
