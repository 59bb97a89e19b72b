#include "speech/control.h"

#include <cctype>
#include <iostream>
#include <string>

#include "console/screen.h"
#include "diphone/synthesizer.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "servers/dispatch.h"
#include "settings/config.h"
#include "settings/config_value.h"
#include "sound/sound.h"
#include "sound/state.h"

namespace speech {

namespace {
std::string withSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != platform::pathSeparator) directory += platform::pathSeparator;
    return directory;
}
}  // namespace

void startUp() { sound::startUpSound(); }

void speechInit(int speed, const std::string& soundDirectory) {
    if (speed < 1) speed = settings::configInteger(settings::readConfig("TRADUTOR", "VELOCIDADE"));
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
    sound::soundDir = withSeparator(settings::nativePath(soundDirectory));
    // From the Windows directory's own file only: no start-directory copy, no '@'.
    std::string fallback = platform::utf8ToCp1252(platform::installDataDirectory()) + "/letras/";
    sound::lettersDir = withSeparator(settings::nativePath(platform::getProfileString("TRADUTOR", "DIRLETRAS", fallback, 255, "KALIMO.INI")));

    sound::serverActive = false;
    std::string server = settings::readConfig("TRADUTOR", "SAPI");
    if (server.empty() || std::toupper(static_cast<unsigned char>(server[0])) == 'N') return;
    openServer(settings::configInteger(settings::readConfig("SERVFALA", "TIPOSAPI")));
}

bool openServer(int kind) {
    if (sound::serverActive) servers::serverClose();
    int voice = settings::configInteger(settings::readConfig("SERVFALA", "VOZ"));
    int serverSpeed = settings::configInteger(settings::readConfig("SERVFALA", "VELOCIDADE"));
    int pitch = settings::configInteger(settings::readConfig("SERVFALA", "TOM"));
    if (kind != servers::kind::engineModes && serverSpeed > 10) serverSpeed = 0;
    sound::serverActive = servers::serverOpen(voice, serverSpeed, pitch, "", kind);
    sound::serverType = kind;
    return sound::serverActive;
}

void speechDone() {
    sound::waitWhileSpeaking();
    sound::stopSpeech();
    if (sound::serverActive) {
        servers::serverClose();
        sound::serverActive = false;
    }
    diphone::closeDiphoneDatabase();
}

}  // namespace speech
