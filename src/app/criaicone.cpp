#include "app/criaicone.h"

#include <cstdio>
#include <iostream>

#include "app/desktop_link.h"
#include "chooser/chooser.h"
#include "console/keys.h"
#include "console/screen.h"
#include "formats/text_case.h"
#include "formats/codepage.h"
#include "platform/desktop.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/translation.h"
#include "platform/typed_path.h"
#include "platform/wave_out.h"
#include "speech/control.h"
#include "speech/input.h"
#include "sound/sound.h"
#include "speech/speaking.h"

namespace app {

namespace {
// Prompts are written here in UTF-8 and spoken and shown in the console's code page.
std::string text(const char* utf8) { return formats::utf8ToCp1252(utf8); }

void lineEnd() { std::cout << "\r\n" << std::flush; }


// The program as a shell would find it: a leading "~" is the home folder; a bare name
// is the file of that name in the current directory, or when there is none the
// program of that name on the search path, or else (a program not yet there) the
// current directory's all the same. A path that holds a separator anywhere is kept
// as it came, relative or not.
std::string completedPath(const std::string& typed) {
    const std::string path = platform::withHomeExpanded(typed);
    if (path.find(platform::pathSeparator) != std::string::npos) return path;
    std::string directory = platform::currentDirectory();
    if (directory.empty() || directory.back() != platform::pathSeparator) directory += platform::pathSeparator;
    const std::string here = directory + path;
    if (!platform::fileExists(here) && !platform::isDirectory(here)) {
        std::string found = platform::programOnSearchPath(path);
        if (!found.empty()) return found;
    }
    return here;
}

// Without a sound device nothing is heard: the user (or a sighted helper) is told on
// the screen, where a screen reader or a braille line finds it, and the questions go
// on there. Stderr has the host's reason already. Said once, when first known.
void noticeSilence() {
    static bool told = false;
    const std::string why = platform::soundCardMissing();
    if (told || why.empty()) return;
    told = true;
    std::cout << text("Sem som: nenhum dispositivo de som pôde ser aberto (") << formats::utf8ToCp1252(why)
              << text("). As perguntas seguem só na tela.") << std::flush;
    lineEnd();
}

// Giving up is no failure: true, for the dialogue to return.
bool giveUp() {
    speech::flushKeys();
    speech::writelnSpeak("Desistiu");
    return true;
}

// A refusal: the error beep, then the reason said and shown.
void refuse(const char* reasonUtf8) {
    sound::speakBeep();
    speech::writelnSpeak(text(reasonUtf8));
}

// Why a typed name cannot become the shortcut's file name; null when it can.
const char* nameRefusal(const std::string& name) {
    using platform::LinkNameProblem;
    switch (platform::linkNameProblem(name, platform::shortcutExtension(shortcutKind()))) {
        case LinkNameProblem::separator: return "O nome não pode ter barra";
        case LinkNameProblem::reserved: return "Esse nome é reservado";
        case LinkNameProblem::control: return "O nome tem um caractere de controle";
        case LinkNameProblem::tooLong: return "O nome é longo demais";
        case LinkNameProblem::none:
        case LinkNameProblem::empty: break;   // empty gives up before this is asked
    }
    return nullptr;
}

// A real name behind a path (a short name can hide it) that no shortcut may hold.
bool refusedPath(const std::string& path, const char* reasonUtf8) {
    if (!platform::hostPathHasControl(path)) return false;
    refuse(reasonUtf8);
    return true;
}
}  // namespace

bool shortcutDialogue() {
    std::string program;
    do {
        speech::writelnSpeak(text("Que programa o ícone acionará? "));
        noticeSilence();
        chooser::chooseFile(10, program);
        std::cout << program << std::flush;
        lineEnd();
        if (program.empty()) return giveUp();
        program = completedPath(program);
    } while (refusedPath(program, "O nome do programa tem um caractere de controle"));
    // Said once; a shortcut to a program that is not there yet is still made. A folder
    // starts nothing, which the user hears the same way.
    if (platform::isDirectory(program))
        refuse("Isso é uma pasta, não um programa");
    else if (!platform::fileExists(program))
        refuse("O programa não existe");

    // A name that cannot be a file name is refused where it is typed, and asked again.
    std::string name;
    for (;;) {
        speech::writelnSpeak(text("Qual o nome do ícone? "));
        speech::readLineSpoken(name);
        if (name.empty()) return giveUp();
        const char* refusal = nameRefusal(name);
        if (!refusal) break;
        refuse(refusal);
    }

    std::string workingDirectory;
    do {
        speech::writelnSpeak(text("Qual o diretório de trabalho (enter se nenhum específico)?"));
        speech::readLineSpoken(workingDirectory);
        workingDirectory = platform::withHomeExpanded(workingDirectory);
    } while (refusedPath(workingDirectory, "O nome da pasta tem um caractere de controle"));
    if (!workingDirectory.empty() && !platform::isDirectory(workingDirectory))
        refuse(platform::fileExists(workingDirectory) ? "Isso não é uma pasta" : "O diretório não existe");

    std::uint8_t letter, extended;
    for (;;) {
        speech::writelnSpeak("Informe uma letra de A a Z para o atalho");
        speech::writelnSpeak(text("      (Enter se não quer tecla de atalho) "));
        speech::readKeyEcho(letter, extended);
        lineEnd();
        letter = formats::upperAscii(letter);
        if (letter == console::key::enter || (letter >= 'A' && letter <= 'Z')) break;
    }

    std::uint16_t modifiers = 0;
    if (letter != console::key::enter) {
        speech::writelnSpeak("Tecle S para uma das formas a seguir:");
        struct Question {
            const char* prompt;
            std::uint16_t word;
        };
        static constexpr Question questions[] = {
            {"Aciona com control alt? ", hotKeyControlAlt},
            {"Aciona com control shift? ", hotKeyControlShift},
            {"Aciona com alt shift?", hotKeyAltShift},
        };
        for (const Question& q : questions) {
            speech::writeSpeak(q.prompt);
            std::uint8_t answer;
            speech::readKeyEcho(answer, extended);
            lineEnd();
            if (answer == 'S' || answer == 's') {
                modifiers = q.word;
                break;
            }
        }
        if (modifiers == 0) {
            speech::writelnSpeak("Assumi shift control alt");
            modifiers = hotKeyControlAltShift;
        }
    }

    // A shortcut that could not be written keeps every answer: once the desktop folder
    // is mended (by the user or a helper), Enter tries again; any other key gives up,
    // and a run that wrote nothing it was asked to is no success.
    bool failed = false;
    for (const char* question = "Aperte ENTER para criar o ícone ou ESC para desistir";;
         question = "Aperte ENTER para tentar de novo ou ESC para desistir") {
        speech::flushKeys();
        speech::writeSpeak(text(question));
        std::uint8_t confirm;
        speech::readKeyEcho(confirm, extended);
        lineEnd();
        if (confirm != console::key::enter) return giveUp() && !failed;
        if (createDesktopLink(name, program, modifiers, letter, workingDirectory)) break;
        refuse("Não foi possível gravar o ícone na área de trabalho");
        // Where it was to go, so that whoever mends it knows which folder.
        speech::writelnSpeak(text("Pasta: ") + platform::corePath(platform::desktopDirectory()));
        failed = true;
    }
    speech::writelnSpeak(text("Ícone ") + name + text(" criado na área de trabalho"));
    return true;
}

void printCriaiconeHelp() {
    // The questions as they are said, in every language.
    std::fputs(platform::tr(
        "usage: criaicone [--help]\n"
        "\n"
        "Makes a shortcut on the desktop through a spoken dialogue: it opens a console of its own (a window, or\n"
        "the terminal it is started in), says every question and echoes every key. The four questions:\n"
        "\n"
        "  1. \"%s\" The program the shortcut starts. Tab (or a name with *) opens a\n"
        "     spoken list of the folder: Up, Down, Home, End, PageUp and PageDown move and speak, F5 and a letter\n"
        "     jump to the next name with that letter, Enter picks, Tab goes back to typing.\n"
        "  2. \"%s\" The shortcut's name.\n"
        "  3. \"%s\" The folder the program starts in; Enter for none.\n"
        "  4. \"%s\": the hot key's letter, or Enter for none; then S at\n"
        "     the first of Ctrl+Alt, Ctrl+Shift and Alt+Shift that you want (with none, Ctrl+Shift+Alt).\n"
        "\n"
        "Enter at \"%s\" writes the shortcut. Esc (or Enter on an empty answer) at\n"
        "the first two questions, and any other key at the last, gives up: nothing is written. A shortcut that\n"
        "cannot be written is said with the beep, and the last question is asked again: Enter tries once more.\n"
        "\n"
        "Any key silences speech at once and is kept for what comes next. Ctrl alone (in the window, and in a\n"
        "terminal that reports it) and Ctrl+Space silence it and type nothing. In an answer, F1 reads the next\n"
        "word, Ctrl+F1 the whole answer; Ctrl+Alt+F9 (or Ctrl+Shift+F9) reviews the screen; Ctrl+Break ends\n"
        "the program.\n"
        "\n"
        "Settings: KALIMO.INI, each key from the first of these folders whose file has it:\n",
        {"Que programa o ícone acionará?", "Qual o nome do ícone?", "Qual o diretório de trabalho?",
         "Informe uma letra de A a Z para o atalho", "Aperte ENTER para criar o ícone"}).c_str(),
        stdout);
    for (const std::string& folder : platform::settingsDirectories())
        std::printf("  %s\n", formats::cp1252ToUtf8(folder).c_str());
    std::fputs(platform::tr("kalimo config --check lists the problems of the settings in force.\n"), stdout);
}

void runCriaicone() {
    speech::speechInit(0, "");
    speech::writelnSpeak(text("Criador de ícone na área de trabalho"));
    noticeSilence();
    lineEnd();
    const bool written = shortcutDialogue();
    speech::speechDone();
    console::closeConsole(written ? 0 : 1);
}

}  // namespace app
