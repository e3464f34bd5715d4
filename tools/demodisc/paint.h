// Drawing helpers the demo's scenes share: skies, seas, stars, the lighthouse, text on a canvas,
// and turning finished pictures into ILBM and ANIM files.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "author/bytes.h"
#include "author/ilbm.h"
#include "author/raster.h"

inline Colour hex(uint32_t rgb) {
    return colour_hex(rgb);
}

// Stars of varying brightness in a rectangle, fainter towards `fade_y`.
void draw_stars(Canvas& canvas, uint64_t seed, double x0, double y0, double x1, double y1,
                int count, double fade_y);

// A sea from `horizon` to `bottom`: a gradient with wave streaks and, when `glint_x` lies on
// the picture, a glittering reflection of a light there.
void draw_sea(Canvas& canvas, uint64_t seed, double horizon, double bottom, Colour near_horizon,
              Colour deep, double glint_x, Colour glint, double phase = 0);

// A striped lighthouse: tower from `base_y` up to `top_y`, gallery, lamp room and roof.
struct LighthouseLook {
    Colour wall = hex(0xD8D0D8);
    Colour stripe = hex(0x9A3040);
    Colour shade = hex(0x302038);
    Colour lamp = hex(0x404858);  // the glass of the lamp room
    double lamp_glow = 0;         // 0 dark .. 1 lit
    int stripes = 3;
};
void draw_lighthouse(Canvas& canvas, double cx, double base_y, double top_y, double base_w,
                     double top_w, const LighthouseLook& look);

// Soft, wide light: adds `colour` along a wedge from `from` towards `to`, `half_angle` radians
// to each side.
void draw_beam(Canvas& canvas, Pt from, Pt to, double half_angle, Colour colour, double strength);

// Text in the bitmap font, each font pixel a sx × sy block at (x, y).
void draw_text(Canvas& canvas, double x, double y, std::string_view text, double sx, double sy,
               const Paint& paint);
double text_width(std::string_view text, double sx);

// Indexed-picture files from finished pictures. Palettes are padded to 2^depth entries.
Bytes indexed_file(const TrueImage& image, int depth, double dither,
                   std::optional<uint32_t> camg = {});
Bytes ham_file(const TrueImage& image);
Bytes half_brite_file(const TrueImage& image);
Bytes overlay_file(const IndexedImage& image, const std::vector<uint32_t>& palette, int depth);

// An ANIM that loops through `frames` (the first frame follows the last) on one palette made
// for all of them. `flash` gives each frame's palette: frames with a palette other than the
// first frame's get it as a frame palette while they are shown.
struct AnimFlash {
    int frame = -1;     // the frame shown in flash colours (-1: none)
    double amount = 0;  // how far its colours move towards `towards`
    Colour towards = hex(0xFFFFFF);
};
Bytes looping_anim_file(const std::vector<TrueImage>& frames, int depth, double dither,
                        const std::vector<AnimFlash>& flashes = {}, uint32_t reltime = 1);
