// The demo disc's pictures, drawn in code: each function returns a whole ILBM or ANIM file.
#pragma once

#include "author/bytes.h"
#include "demodisc/texts.h"

// Main pictures (language-independent).
Bytes title_picture();     // 8 planes
Bytes shore_picture();     // hold-and-modify
Bytes gulls_picture();     // 5 planes: a close-up of the shore's lighthouse with gulls
Bytes splash_picture();    // 5 planes: a close-up of the shore's sea with a splash
Bytes map_picture();       // hires, 640 × 200, 4 planes
Bytes pier_picture();      // 5 planes
Bytes stairs_picture();    // 6 planes, 64 colours
Bytes lamp_animation();    // ANIM, 5 planes, a frame palette flash
Bytes rescue_picture();    // 5 planes
Bytes ending_picture();    // 8 planes
Bytes boat_animation();    // ANIM, 4 planes
Bytes cave_picture();      // extra-half-brite
Bytes storm_animation();   // ANIM, 4 planes, lightning palette flashes
Bytes farewell_picture();  // 5 planes

// Language pictures.
Bytes language_picture(Lang lang);  // 4 planes
Bytes letter_picture(Lang lang);    // interlaced, 320 × 400
Bytes logbook_picture(Lang lang);   // hires and interlaced, 640 × 400

// Overlays (index 0 transparent) with each scene's texts.
Bytes title_labels(Lang lang);
Bytes shore_labels(Lang lang);
Bytes map_labels(Lang lang);
Bytes pier_labels(Lang lang);
Bytes stairs_labels(Lang lang);
Bytes lamp_labels(Lang lang);
Bytes rescue_labels(Lang lang);
Bytes cave_labels(Lang lang);
Bytes ending_labels(Lang lang);
Bytes farewell_labels(Lang lang);
