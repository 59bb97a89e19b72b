#include "app/desktop_link.h"

#include <cctype>
#include <sys/stat.h>

#include "platform/desktop.h"
#include "platform/directory.h"
#include "speech/config.h"
#include "speech/sound.h"

namespace app {

namespace {
// A desktop folder that does not exist yet is made, as the desktop itself would; only
// the last step of the path, so a wrong setting cannot scatter folders around.
void makeDesktopFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) ::mkdir(folder.c_str(), 0755);
}
}  // namespace

void createDesktopLink(const std::string& name, const std::string& programPath, std::uint16_t modifiers,
                       std::uint8_t letter, const std::string& workingDirectory) {
    if (!platform::isSafeLinkName(name)) {
        // A separator, "." or "..", or a control byte would put the file somewhere else.
        speech::speakBeep();
        return;
    }
    platform::ShellLink link;
    link.path = programPath;
    // The shortcut is for this host: its Unicode form names the real file, also where
    // the core's path had to use a short name.
    link.hostPath = platform::hostPath(programPath);
    link.workingDirectory = workingDirectory;
    link.hasWorkingDirectory = true;
    if (letter != 0 && letter != 13)
        link.hotKey = static_cast<std::uint16_t>(std::toupper(letter) + modifiers);
    makeDesktopFolder(platform::desktopDirectory());
    // "[KALIMO] ATALHO=DESKTOP" asks for a launcher this host's desktops start
    // directly, instead of the shell link.
    std::string kind = speech::readConfig("KALIMO", "ATALHO");
    for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kind == "DESKTOP") platform::saveDesktopLauncher(name, link, platform::desktopLinkPath(name, ".desktop"));
    else platform::saveShellLink(link, platform::desktopLinkPath(name, ".lnk"));
}

}  // namespace app
