// The web build plays no tracker modules: the music file cue reports them as before.
#include "sound/module.h"

#include "base/runtime.h"

std::unique_ptr<SoundStream> module_open(const uint8_t*, size_t, std::string* why) {
    set_reason(why, "modules are not played in the browser");
    return nullptr;
}
