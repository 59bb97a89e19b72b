#include "app/desktop_link.h"

#include <cctype>

#include "console/keys.h"
#include "platform/desktop.h"
#include "platform/directory.h"
#include "settings/config.h"
#include "sound/sound.h"

namespace app {

platform::ShortcutKind shortcutKind() {
    std::string kind = settings::readConfig("KALIMO", "ATALHO");
    for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kind == "LNK") return platform::ShortcutKind::shellLink;
    if (kind == "DESKTOP") return platform::ShortcutKind::launcher;
    return platform::nativeShortcutKind();
}

bool createDesktopLink(const std::string& name, const std::string& programPath, std::uint16_t modifiers,
                       std::uint8_t letter, const std::string& workingDirectory) {
    const platform::ShortcutKind kind = shortcutKind();
    const std::string extension = platform::shortcutExtension(kind);
    // A separator, "." or "..", or a control byte would put the file somewhere else.
    if (platform::linkNameProblem(name, extension) != platform::LinkNameProblem::none) return false;
    formats::ShellLink link;
    link.path = programPath;
    // The shortcut is for this host: its Unicode form names the real file, also where
    // the core's path had to use a short name.
    link.hostPath = platform::hostPath(programPath);
    link.workingDirectory = workingDirectory;
    link.hasWorkingDirectory = true;
    if (letter != 0 && letter != console::key::enter)
        link.hotKey = static_cast<std::uint16_t>(std::toupper(letter) + modifiers);
    if (!platform::makeDesktopDirectory()) return false;
    const std::string file = platform::desktopLinkPath(name, extension);
    return kind == platform::ShortcutKind::launcher ? platform::saveDesktopLauncher(name, link, file)
                                                    : platform::saveShellLink(link, file);
}

}  // namespace app
