#include "speech/links.h"

#include <cctype>

#include "console/screen.h"
#include "platform/platform.h"
#include "platform/shell_execute.h"
#include "settings/config.h"
#include "sound/sound.h"
#include "speech/speaking.h"

namespace speech {

namespace {
constexpr std::size_t wordLimit = 255;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isSeparator(char c) { return c == platform::pathSeparator || c == '\\'; }

// A document handed to a program: a relative name as "./NAME", so that a word such as
// "+x.txt" or "-r" reaches the program as a file and is never read as an option.
std::string documentArgument(const std::string& word) {
    const bool drive = word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
    if (word.empty() || isSeparator(word[0]) || drive) return word;
    return std::string(".") + platform::pathSeparator + word;
}
}  // namespace

void openLink(const std::string& text) {
    const std::string word = text.substr(0, wordLimit);
    const std::string directory = platform::currentDirectory();
    std::string program, parameter;

    // Only the lower-case forms are addresses; "WWW.X.COM" is a file with extension X.
    if (startsWith(word, "http://") || startsWith(word, "https://") || startsWith(word, "www.")) {
        program = settings::readConfig(settings::defaultSection, "PROG.HTM");
        parameter = word;
        // Without a browser of its own the address goes to the desktop's.
        if (program.empty()) {
            program = word;
            parameter.clear();
        }
    } else {
        std::size_t dot = word.find('.');
        std::string extension = upperText(dot == std::string::npos ? word.substr(0, 3) : word.substr(dot + 1, 3));
        if (extension == "EXE" || extension == "COM") {
            if (!word.empty() && isSeparator(word[0])) {
                program = word;
            } else {
                program = directory;
                if (program.empty() || !isSeparator(program.back())) program += platform::pathSeparator;
                program += word;
            }
        } else {
            program = settings::readConfig(settings::defaultSection, "PROG." + extension);
            if (program.empty())
                program = word;
            else
                parameter = documentArgument(word);
        }
    }

    sound::waitWhileSpeaking();
    platform::shellExecute(console::consoleWindow, "open", program, parameter, directory, platform::SW_SHOWNORMAL);
    sound::waitWhileSpeaking();
}

}  // namespace speech
