#include "platform/sound_loop.h"

#include "platform/backend.h"
#include "platform/headless/world.h"

namespace platform {

namespace {
// Without a device the tone is only recorded, so the headless world still sees it.
class RecordingLoop : public SoundLoopService {
public:
    void play(const std::vector<std::uint8_t>& image) override { headless::noteSoundLoop(true, image); }
    void stop() override { headless::noteSoundLoop(false, {}); }
};
RecordingLoop recording;
SoundLoopService* installed = nullptr;
}  // namespace

SoundLoopService& soundLoopService() { return installed ? *installed : recording; }
void installSoundLoopService(SoundLoopService* service) { installed = service; }

}  // namespace platform
