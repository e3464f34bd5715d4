// Mixer helpers for tests of what starts and stops the channels.
#pragma once

#include "sound/mixer.h"

// An endless one-frame playlist, to see whether something stops a channel.
inline Playlist busy_playlist() {
    Playlist p(1);
    p[0].samples = {9, 9};
    p[0].frames = 1;
    p[0].channels = 2;
    p[0].rate = MIXER_RATE;
    p[0].repeat = 0;
    return p;
}
