// The launcher writer on any names: a name, a program's real name (any bytes) and a
// working folder, split at NUL bytes, and two bytes of hot key. Whatever it is given,
// either it refuses (a control character somewhere) or it writes a launcher whose
// every line is one key, each key once, whose Exec gives back exactly the program,
// and which desktop-file-validate accepts (where it is installed).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/codepage.h"
#include "formats/desktop_entry.h"
#include "platform/desktop.h"
#include "platform/directory.h"
#include "platform/shell_execute.h"

namespace {

// A broken promise: which one, then the crash the fuzzer records.
[[noreturn]] void failAt(int line) {
    std::fprintf(stderr, "launcher_fuzz: check at line %d failed\n", line);
    __builtin_trap();
}
#define fault() failAt(__LINE__)

bool controlIn(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < utf8.size()) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next < 0xA0) return true;
        }
    }
    return false;
}

// A string value as a reader gets it back.
std::string unescapedValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) fault();
        const char c = value[i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The Exec arguments by the desktop-entry rules: quoted arguments with their four
// escapes, others split at spaces. A reserved character outside quotes or a field
// code is a fault: the writer never leaves one.
std::vector<std::string> execArguments(const std::string& exec) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < exec.size();) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (exec[i] == '"') {
            for (++i;; ++i) {
                if (i >= exec.size()) fault();
                if (exec[i] == '"') break;
                if (exec[i] == '\\') {
                    if (++i >= exec.size()) fault();
                    if (std::string("\"`$\\").find(exec[i]) == std::string::npos) fault();
                }
                if (exec[i] == '%') fault();
                arg += exec[i];
            }
            ++i;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (std::string("\"'\\><~|&;$*?#()`%").find(exec[i]) != std::string::npos) fault();
                arg += exec[i];
            }
        }
        args.push_back(arg);
    }
    return args;
}

std::string fromBase64(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0, count = 0;
    for (char c : text) {
        if (c == '=') break;
        const std::size_t d = digits.find(c);
        if (d == std::string::npos) fault();
        bits = (bits << 6) | static_cast<unsigned>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

struct Started {
    std::string program, folder;   // folder: what the command itself changes to, if anything
};

// What an Exec value starts: its one quoted argument, or what the fixed script decodes
// ("-C FOLDER" first when it changes folder, the program last).
Started startedProgram(const std::string& exec) {
    const std::vector<std::string> args = execArguments(exec);
    if (args.size() == 1) return {args[0], ""};
    static const std::string before = "echo ", after = "|base64 -d|xargs -0 env";
    if (args.size() != 3 || args[0] != "sh" || args[1] != "-c") fault();
    const std::string& script = args[2];
    if (script.size() < before.size() + after.size() || script.compare(0, before.size(), before) != 0 ||
        script.compare(script.size() - after.size(), after.size(), after) != 0)
        fault();
    const std::string decoded = fromBase64(script.substr(before.size(), script.size() - before.size() - after.size()));
    std::vector<std::string> parts(1);
    for (char c : decoded) {
        if (c == '\0') parts.emplace_back();
        else parts.back() += c;
    }
    Started s{parts.back(), ""};
    if (parts.size() == 5 && parts[0] == "-C") s.folder = parts[1];
    else if (parts.size() != 3) fault();
    if (parts[parts.size() - 3] != "nice" || parts[parts.size() - 2] != "-n0") fault();
    return s;
}

std::string validator() {
    static const std::string path = platform::onSearchPath("desktop-file-validate");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint16_t hotKey = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    std::vector<std::string> parts(3);
    std::size_t part = 0;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0 && part < 2) {
            ++part;
            continue;
        }
        parts[part] += static_cast<char>(data[i]);
    }
    const std::string& name = parts[0];   // code page 1252
    const std::string& folder = parts[2];    // a core path that names no file: converted as it is
    formats::ShellLink link{"/kalimo-fuzz/A~1", folder, hotKey, true, parts[1]};
    // The real name given (host bytes), else the core path's.
    const std::string program = parts[1].empty() ? platform::hostPath(link.path) : parts[1];
    const std::string text = platform::desktopLauncherText(name, link);

    const std::string nameUtf8 = formats::cp1252ToUtf8(name);
    const std::string folderUtf8 = platform::hostPath(folder);
    const bool refuse = name.empty() || controlIn(nameUtf8) || controlIn(program) ||
                        controlIn(folderUtf8);
    if (refuse != text.empty()) fault();
    if (refuse) return 0;

    std::map<std::string, std::string> keys;
    std::size_t at = 0;
    bool header = true;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) fault();   // every line ends
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (header) {
            if (line != "[Desktop Entry]") fault();
            header = false;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) fault();
        if (!keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second) fault();   // a key twice
    }
    for (const auto& [key, value] : keys)
        if (key != "Type" && key != "Version" && key != "Name" && key != "Exec" && key != "Path" &&
            key != "X-KDE-Shortcuts")
            fault();
    if (unescapedValue(keys["Name"]) != nameUtf8) fault();
    auto notAnOption = [](const std::string& path) { return path[0] == '-' ? "./" + path : path; };
    const Started started = startedProgram(unescapedValue(keys["Exec"]));
    if (started.program != notAnOption(program) && started.program != program) fault();
    // A folder is the Path key's or the command's own, never both.
    const int folders = static_cast<int>(keys.count("Path")) + (started.folder.empty() ? 0 : 1);
    if (folders != (folderUtf8.empty() ? 0 : 1)) fault();
    if (keys.count("Path") && unescapedValue(keys["Path"]) != folderUtf8) fault();
    if (!started.folder.empty() && started.folder != notAnOption(folderUtf8)) fault();
    if (keys.count("X-KDE-Shortcuts") && keys["X-KDE-Shortcuts"] != formats::hotKeyText(hotKey)) fault();

    if (!validator().empty()) {
        static const std::string file = "/tmp/kalimo-launcher-fuzz-" + std::to_string(::getpid()) + ".desktop";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        int exitCode = -1;
        platform::startProgram({validator(), file}, "", &exitCode);
        if (exitCode != 0) fault();
    }
    return 0;
}
