// kalimo play: a WAV file through the player, to the sound device or into a file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "audio/wav_player.h"
#include "cli/command.h"
#include "console/screen.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "platform/wave_out.h"

namespace cli {

namespace {
int play(const Invocation& in);

const Command playCommand{"play", trLater("FILE.wav [-w OUT.wav]"),
                          trLater("plays FILE.wav as the talking console does (a key stops it); with -w every sample "
                          "goes into OUT.wav instead of the sound device, and no window opens"),
                          &play};
const Registration registered(playCommand);

int play(const Invocation& in) {
    std::string file, output;
    for (std::size_t i = 0; i < in.args.size(); ++i) {
        const std::string& a = in.args[i];
        if (a == "-w") {
            if (++i >= in.args.size()) return usageError(playCommand, tr("-w needs a file name"));
            output = in.args[i];
        } else if (!a.empty() && a[0] == '-') {
            return usageError(playCommand, tr("unknown option %s", {a}));
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError(playCommand, tr("one file at a time"));
        }
    }
    if (file.empty()) return usageError(playCommand, tr("which file?"));
    if (!startSoundOutput(in, output, true)) return 2;
    console::startUp();
    int result = audio::playWavFile(platform::corePath(file));
    audio::stopWav();
    audio::resetWavPlayer();   // closes the output file
    if (result == -1)
        std::fprintf(stderr, tr("kalimo play: %s cannot be opened or is not a WAV file (or ends early)\n"), file.c_str());
    else if (result != 0 && platform::soundCardMissing().empty())   // else told already, with the reason
        std::fprintf(stderr, tr("kalimo play: the sound device refused to open (code %d)\n"), result);
    platform::exitProgram(result == 0 ? 0 : 1);
}
}  // namespace

}  // namespace cli
