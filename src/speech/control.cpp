#include "speech/control.h"

#include <cctype>
#include <iostream>
#include <string>

#include "console/screen.h"
#include "diphone/synthesizer.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "servers/dispatch.h"
#include "speech/config.h"
#include "speech/config_value.h"
#include "speech/sound.h"
#include "speech/state.h"

namespace speech {

namespace {
std::string withSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != platform::pathSeparator) directory += platform::pathSeparator;
    return directory;
}
}  // namespace

void startUp() { startUpSound(); }

void speechInit(int speed, const std::string& soundDirectory) {
    if (speed < 1) speed = configInteger(readConfig("TRADUTOR", "VELOCIDADE"));
    if (speed < 1 || speed > 5) speed = 3;
    diphone::applySpeedSettings(speed);
    if (int code = diphone::openDiphoneDatabase(); code != 0) {
        std::cout << platform::utf8ToCp1252("Erro de inicialização: ") << code << "\r\n"
                  << "Banco de dados de voz: " << diphone::databaseName() << "\r\n"
                  << std::flush;
        diphone::closeDiphoneDatabase();
        std::string line;
        std::getline(std::cin, line);
        console::closeConsole();
    }
    soundDir = withSeparator(nativePath(soundDirectory));
    // From the Windows directory's own file only: no start-directory copy, no '@'.
    std::string fallback = platform::installDataDirectory() + "/letras/";
    lettersDir = withSeparator(nativePath(platform::getProfileString("TRADUTOR", "DIRLETRAS", fallback, 255, "KALIMO.INI")));

    serverActive = false;
    std::string server = readConfig("TRADUTOR", "SAPI");
    if (server.empty() || std::toupper(static_cast<unsigned char>(server[0])) == 'N') return;
    int voice = configInteger(readConfig("SERVFALA", "VOZ"));
    int serverSpeed = configInteger(readConfig("SERVFALA", "VELOCIDADE"));
    int pitch = configInteger(readConfig("SERVFALA", "TOM"));
    int kind = configInteger(readConfig("SERVFALA", "TIPOSAPI"));
    if (kind != 4 && serverSpeed > 10) serverSpeed = 0;
    serverActive = servers::serverOpen(voice, serverSpeed, pitch, kind);
    serverType = kind;
}

void speechDone() {
    waitWhileSpeaking();
    stopSpeech();
    if (serverActive) {
        servers::serverClose();
        serverActive = false;
    }
    diphone::closeDiphoneDatabase();
}

}  // namespace speech
