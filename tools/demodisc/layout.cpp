/*
 * Gives each scene element's outline as a list of points in game pixels, grouped by scene, and
 * returns a new vector on every call. Rectangles and ellipses are built by two small helpers, and
 * the rest are fixed point lists. Several outlines are placed using the constants declared beside
 * them, such as HORIZON, BEACH, LIGHTHOUSE_AT and SHORE_AT, so moving a constant moves both the
 * drawing and the hotspot.
 */
#include "demodisc/layout.h"

// The corners go from (x0,y0) to (x1,y0), (x1,y1) and (x0,y1); for example, (0,0,10,5) gives
// (0,0),(10,0),(10,5),(0,5).
Outline rect_outline(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Returns count points on the ellipse; the header's default is 16.
Outline ellipse_outline(Pt centre, double rx, double ry, int count) {
    return ellipse_points(centre, rx, ry, count);
}

namespace shore_layout {
// The points run up one jamb from y 106, over the arch peaking at y 88, and down the other jamb.
Outline door() {
    return {{89, 106}, {89, 94}, {91, 90}, {94, 88}, {97, 90}, {99, 94}, {99, 106}};
}
Outline tower() {
    return {{80, 107}, {84, 30},  {82, 26},  {87, 26},  {87, 14},  {94, 6},
            {101, 14}, {101, 26}, {106, 26}, {104, 30}, {108, 107}};
}
Outline rocks() {
    return {{28, 152},  {40, 132},  {56, 116},  {76, 106},
            {112, 105}, {130, 114}, {146, 130}, {162, 152}};
}
Outline pier() {
    return {{196, 160}, {236, 160}, {320, 134}, {320, 118}};
}
Outline signpost() {
    return {{8, 146},  {52, 146}, {58, 153}, {52, 160}, {25, 160},
            {25, 182}, {19, 182}, {19, 160}, {8, 160}};
}
Outline bottle() {
    return {{158, 160}, {176, 154}, {181, 158}, {178, 165}, {160, 168}};
}
Outline sea() {
    // Spans the full 320 width between HORIZON (92) and BEACH (150).
    return {{0, HORIZON}, {320, HORIZON}, {320, BEACH}, {0, BEACH}};
}
}  // namespace shore_layout

namespace map_layout {
Outline island() {
    return {{58, 62},   {96, 42},   {156, 34},  {214, 38},  {258, 54}, {274, 86},
            {264, 126}, {230, 150}, {180, 160}, {124, 156}, {82, 140}, {54, 110}};
}
Outline lighthouse() {
    // A 16-point ellipse centred on LIGHTHOUSE_AT (236,62) with radii 15 by 13.
    return ellipse_outline(LIGHTHOUSE_AT, 15, 13);
}
Outline shore() {
    return ellipse_outline(SHORE_AT, 30, 11);
}
Outline pier() {
    return {{262, 106}, {302, 106}, {306, 112}, {302, 118}, {262, 118}};
}
Outline cave() {
    return {{56, 80}, {74, 74}, {88, 84}, {86, 102}, {66, 106}, {54, 96}};
}
Outline cartouche() {
    return {{20, 156}, {96, 156}, {100, 166}, {96, 176}, {20, 176}, {16, 166}};
}
}  // namespace map_layout

namespace pier_layout {
Outline deck() {
    // A trapezoid that narrows from 136 px wide at y 200 to 22 px at y 84.
    return {{92, 200}, {228, 200}, {171, 84}, {149, 84}};
}
Outline boat() {
    return {{204, 132}, {270, 132}, {262, 160}, {210, 160}};
}
Outline water() {
    // Starts one row below HORIZON, at y 81, and runs to the bottom edge.
    return {{0, HORIZON + 1}, {320, HORIZON + 1}, {320, 200}, {0, 200}};
}
}  // namespace pier_layout

namespace stairs_layout {
Outline door() {
    return {{8, 180}, {8, 86}, {14, 74}, {28, 68}, {42, 74}, {48, 86}, {48, 180}};
}
Outline logbook() {
    return {{82, 118}, {104, 114}, {126, 118}, {128, 129}, {80, 129}};
}
Outline radio() {
    return {{134, 98}, {174, 98}, {174, 128}, {134, 128}};
}
Outline stairs() {
    // Hugs the right edge from y 16 to the bottom and widens towards the floor.
    return {{204, 200}, {320, 200}, {320, 16}, {282, 16}, {246, 100}, {214, 160}};
}
}  // namespace stairs_layout

namespace lamp_layout {
Outline ship() {
    return {{228, 88}, {286, 88}, {290, 104}, {282, 118}, {230, 118}, {224, 104}};
}
Outline hatch() {
    return {{0, 168}, {64, 168}, {84, 200}, {0, 200}};
}
}  // namespace lamp_layout

namespace cave_layout {
Outline music_box() {
    return {{106, 130}, {114, 122}, {136, 122}, {144, 130}, {144, 152}, {106, 152}};
}
Outline crystals_left() {
    return {{36, 58}, {64, 48}, {96, 70}, {88, 116}, {50, 124}, {34, 96}};
}
Outline crystals_right() {
    return {{244, 76}, {276, 62}, {306, 80}, {300, 128}, {262, 134}};
}
Outline mouth() {
    // An ellipse centred at (196,86) with radii 42 by 30.
    return ellipse_outline({196, 86}, 42, 30);
}
Outline tunnel() {
    return {{0, 172}, {0, 102}, {10, 94}, {22, 98}, {30, 112}, {30, 172}};
}
}  // namespace cave_layout
