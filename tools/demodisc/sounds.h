// The demo disc's sounds, synthesised in code: each function returns a whole file.
#pragma once

#include "author/bytes.h"

// Sound effects: IFF 8SVX files (with a VHDR volume) and plain sample files.
Bytes surf_sound();     // 8SVX, a seamless loop of breaking waves
Bytes oars_sound();     // 8SVX, one stroke of the oars
Bytes chime_sound();    // 8SVX, a crystal bell
Bytes thunder_sound();  // 8SVX
Bytes horn_sound();     // 8SVX, a ship's horn far away
Bytes gull_sound();     // plain, rate field in kilohertz
Bytes splash_sound();   // plain, rate field in hertz
Bytes chime2_sound();   // plain
Bytes static_sound();   // plain, radio static
Bytes rustle_sound();   // plain, paper

// Music substitutes: Creative Voice Files.
Bytes theme_music();   // 4-bit ADPCM: an intro, then an endless repeat section
Bytes keeper_music();  // 8-bit: a repeat section played four times, with text and marker blocks
Bytes cave_music();    // 2.6-bit ADPCM through an extended block, endless

// Music files: a ProTracker module.
Bytes music_box_module();  // the cave's music box, a waltz that repeats

// CD audio: 44100 Hz 16-bit stereo, little-endian.
Bytes lamp_track();     // music
Bytes voice_track();    // a singing voice
Bytes fanfare_track();  // the ending's fanfare
