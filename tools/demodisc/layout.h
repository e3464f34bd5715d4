// Where things are in each scene, in game pixels (320 × 200): the pictures draw them there and
// the shots make their hotspots from the same outlines.
#pragma once

#include <vector>

#include "author/raster.h"

using Outline = std::vector<Pt>;

Outline rect_outline(double x0, double y0, double x1, double y1);
Outline ellipse_outline(Pt centre, double rx, double ry, int count = 16);

namespace title_layout {
// The three plates of the title, top to bottom: start, language, quit.
constexpr double PLATE_LEFT = 146;
constexpr double PLATE_RIGHT = 246;
constexpr double PLATE_TOP[3] = {72, 96, 120};
constexpr double PLATE_HEIGHT = 18;
constexpr double TITLE_CENTRE = 196;
constexpr double LIGHTHOUSE_X = 58;
}  // namespace title_layout

namespace shore_layout {
constexpr double HORIZON = 92;
constexpr double BEACH = 150;
constexpr double TOWER_X = 94;
Outline door();
Outline tower();
Outline rocks();
Outline pier();
Outline signpost();
Outline bottle();
Outline sea();
}  // namespace shore_layout

namespace map_layout {
Outline island();
Outline lighthouse();
Outline shore();
Outline pier();
Outline cave();
Outline cartouche();  // the map's title: back to the title screen
constexpr Pt LIGHTHOUSE_AT{236, 62};
constexpr Pt SHORE_AT{172, 142};
constexpr Pt PIER_AT{284, 112};
constexpr Pt CAVE_AT{70, 92};
}  // namespace map_layout

namespace pier_layout {
constexpr double HORIZON = 80;
Outline deck();
Outline boat();
Outline water();
}  // namespace pier_layout

namespace stairs_layout {
Outline door();
Outline logbook();
Outline radio();
Outline stairs();
}  // namespace stairs_layout

namespace lamp_layout {
constexpr double HORIZON = 110;
constexpr Pt LAMP{160, 132};
constexpr Pt SHIP{256, 104};
constexpr int FRAMES = 8;  // beam positions in one turn
// Frames (0-based) in which the beam lights the ship.
constexpr int LIT_FIRST = 2;
constexpr int LIT_LAST = 3;
constexpr int GLARE_FRAME = 5;  // the beam points at the viewer
Outline ship();
Outline hatch();
}  // namespace lamp_layout

namespace cave_layout {
Outline music_box();
Outline crystals_left();
Outline crystals_right();
Outline mouth();
Outline tunnel();
}  // namespace cave_layout
