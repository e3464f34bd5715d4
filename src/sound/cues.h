// Sound effect and music cues of shots and avenues.
#pragma once

#include "shot/shot.h"

// Starts a cue (nullptr: nothing): stops what must stop, then plays a sound effect or the
// music substitute. Every failure is one log line; play goes on.
void audio_cue_start(const AudioCue* cue);

// The full path of the music file a MUSIC.SUB substitute names (the text after "!"), looked
// up as "kesp/NAME", then as NAME, in the file index; nullptr when neither is there.
const char* music_file_find(const char* name);
