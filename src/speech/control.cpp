#include "speech/control.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>

#include "console/screen.h"
#include "diphone/synthesizer.h"
#include "formats/codepage.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "servers/dispatch.h"
#include "settings/config.h"
#include "settings/setting_ranges.h"
#include "sound/sound.h"
#include "settings/start_directory.h"
#include "sound/state.h"
#include "speech/speaking.h"
#include "platform/translation.h"

namespace speech {

namespace {
std::string withSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != platform::pathSeparator) directory += platform::pathSeparator;
    return directory;
}

// Paths from the host are UTF-8 already; text from the settings is code page 1252.
std::string shown(const std::string& text) { return formats::isValidUtf8(text) ? text : formats::cp1252ToUtf8(text); }

// Where the settings came from, for a reason that names the file to mend.
std::string settingsNote() {
    std::string file = settings::configFilePath();
    if (platform::fileExists(file)) return platform::tr("settings from %s", {shown(file)});
    std::string searched;
    for (const std::string& dir : platform::settingsDirectories()) searched += " " + shown(dir);
    return platform::tr("no KALIMO.INI in%s or in %s", {searched, shown(settings::startDir.empty() ? "/" : settings::startDir)});
}
}  // namespace

void startUp() {
    sound::startUpSound();
    diphone::startUpBuiltInVoice();
}

std::string speechFailureReason(int code) {
    std::string reason;
    std::string letters = diphone::configuredLettersDirectory(), diphones = diphone::configuredDiphoneDirectory();
    const std::string& name = diphone::databaseName();
    if (code == 2)
        reason = platform::tr("the rules %sregras.rgr or the exceptions %sportug.exc cannot be loaded",
                            {shown(diphones), shown(diphones)});
    else if (!platform::isDirectory(letters))
        reason = platform::tr("the voice's letters folder %s does not exist (DIRLETRAS of [TRADUTOR])", {shown(letters)});
    else if (!platform::isDirectory(diphones))
        reason = platform::tr("the diphone folder %s does not exist (DIRDIFONES of [TRADUTOR])", {shown(diphones)});
    else if (name.empty())
        reason = platform::tr("no diphone database is named for this speed (DIFONES1..5 of [SINTETIZADOR])");
    else
        reason = platform::tr("the diphone database %s.IND / .DIF cannot be read", {shown(diphones + name)});
    return platform::tr("voice data missing: %s; %s", {reason, settingsNote()});
}

int startSpeech(int speed, const std::string& soundDirectory) {
    if (speed < 1) speed = settings::integerSetting("TRADUTOR", "VELOCIDADE", settings::speedRange);
    if (speed < 1 || speed > 5) speed = 3;
    diphone::applySpeedSettings(speed);
    if (int code = diphone::openDiphoneDatabase(); code != 0) {
        diphone::closeDiphoneDatabase();
        return code;
    }
    sound::state().soundDir = withSeparator(settings::nativePath(soundDirectory));
    // From the Windows directory's own file only: no start-directory copy, no '@'.
    std::string fallback = platform::installDataDirectory() + "/letras/";
    sound::state().lettersDir = withSeparator(settings::nativePath(platform::getProfileString("TRADUTOR", "DIRLETRAS", fallback, platform::wholeValue, "KALIMO.INI")));
    // The named sounds (zero, minus, the announcements) keep the speed's pace too.
    if (diphone::lettersDirectory() == diphone::speedSettings().letters) sound::state().lettersDir = diphone::lettersDirectory();

    sound::state().serverActive = false;
    std::string server = settings::readConfig("TRADUTOR", "SAPI");
    if (server.empty() || std::toupper(static_cast<unsigned char>(server[0])) == 'N') return 0;
    openServer(settings::serverKindSetting());
    return 0;
}

void speechInit(int speed, const std::string& soundDirectory) {
    int code = startSpeech(speed, soundDirectory);
    if (code == 0) return;
    // Shown on the screen, and told to whoever can hear or read: the beep needs no
    // voice data, and standard error reaches a log or a helper.
    std::string lines = formats::utf8ToCp1252("Erro de inicialização: ") + std::to_string(code) + "\r\n" +
                        "Banco de dados de voz: " + diphone::databaseName() + "\r\n";
    std::cout << lines << std::flush;
    std::string told = shown(lines);
    for (std::size_t at; (at = told.find('\r')) != std::string::npos;) told.erase(at, 1);
    std::fprintf(stderr, "%s%s\n", told.c_str(), speechFailureReason(code).c_str());
    platform::messageBeep(platform::MB_ICONHAND);
    std::string line;
    std::getline(std::cin, line);
    console::closeConsole(1);
}

bool openServer(int kind) {
    if (sound::state().serverActive) servers::serverClose();
    // A speed above 10 is none for every kind but the engine modes: their range says so.
    int voice = settings::integerSetting("SERVFALA", "VOZ", settings::serverVoiceRange);
    int serverSpeed = settings::integerSetting("SERVFALA", "VELOCIDADE", settings::serverSpeedRange(kind));
    int pitch = settings::integerSetting("SERVFALA", "TOM", settings::serverPitchRange(kind));
    sound::state().serverActive = servers::serverOpen(voice, serverSpeed, pitch, "", kind);
    sound::state().serverType = kind;
    if (!sound::state().serverActive) {
        std::fprintf(stderr, platform::tr("%s: the speech server of kind %d cannot be opened; speaking with the built-in "
                                          "voice (%s)\n"), platform::programLabel(), kind, servers::serverOpenFailure(kind).c_str());
        speakText(formats::utf8ToCp1252("A voz escolhida não está disponível; fala a voz interna"));
    }
    return sound::state().serverActive;
}

void leaveFailedServer() {
    std::string why = servers::serverFailure();
    if (why.empty()) why = platform::tr("it did not take a text");
    servers::serverAbandon();
    sound::state().serverActive = false;
    std::fprintf(stderr, platform::tr("%s: the speech server of kind %d stopped working; speaking with the built-in voice (%s)\n"),
                 platform::programLabel(), sound::state().serverType, why.c_str());
    speakText(formats::utf8ToCp1252("Servidor de fala indisponível; usando a voz interna"));
}

void speechDone() {
    sound::waitWhileSpeaking();
    sound::stopSpeech();
    if (sound::state().serverActive) {
        servers::serverClose();
        sound::state().serverActive = false;
    }
    diphone::closeDiphoneDatabase();
}

}  // namespace speech
