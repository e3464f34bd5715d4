/*
 * Paints the demo disc's scenes and their text overlays. Each scene has a picture or animation
 * function that builds a Canvas, lays down sky, sea and objects with solid, gradient, glow and
 * textured paints, then resolves it and hands it to one of the file writers. Each scene also has a
 * labels function that draws its texts for a language onto a 320 × 200 indexed image whose indices
 * follow LABEL_PALETTE. Positions come from the layout namespaces in demodisc/layout.h, so
 * overlays and pictures line up. Fills are applied in order, so later fills cover or tint earlier
 * ones. The shore canvas is drawn once per call and reused at a finer scale for two cropped
 * close-ups.
 */
#include "demodisc/art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "author/font.h"
#include "author/prng.h"
#include "demodisc/layout.h"
#include "demodisc/paint.h"

namespace {

// Angles throughout are in radians with y growing downwards, so a negative sine points up the
// screen.
constexpr double PI = std::numbers::pi;

// A value in [0, 1) that depends only on the position: grain for sand, stone and paper.
double grain(double x, double y, uint32_t seed) {
    // Each coordinate is multiplied by 3 and floored, so the value is constant over cells a third
    // of a unit wide: x = 0.2 and x = 0.3 share cell 0, x = 0.34 falls in cell 1. Casting through
    // int32_t first keeps negative cells defined before the unsigned wrap; the three products and
    // xors wrap modulo 2^32.
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(std::floor(x * 3))) * 73856093u ^
                 static_cast<uint32_t>(static_cast<int32_t>(std::floor(y * 3))) * 19349663u ^
                 seed * 83492791u;
    // The shift, multiply and shift rounds spread the bits so that neighbouring cells, whose
    // inputs differ only slightly, get unrelated values.
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Only the low 16 bits are kept and divided by 65536, so the largest result is 65535 / 65536
    // and 1.0 is never reached.
    return (h & 0xFFFF) / 65536.0;
}

// Smooth value noise, for clouds, stains and rock.
double smooth_noise(double x, double y, uint32_t seed) {
    // Value noise on the integer lattice: the four corners around (x, y) each get a grain value,
    // and the point's value is blended between them.
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    // Dividing by 3 cancels the factor of 3 inside grain, so each lattice point looks up its own
    // grain cell.
    auto at = [&](double ix, double iy) { return grain(ix / 3.0, iy / 3.0, seed); };
    // Smoothstep weights 3t² − 2t³ have zero slope at the cell edges, so the blend shows no
    // creases along lattice lines; tx = 0.5 gives 0.5, tx = 0.25 gives 0.15625.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // Blends along x on the upper and lower rows, then between the two rows along y.
    const double a = at(fx, fy) + (at(fx + 1, fy) - at(fx, fy)) * sx;
    const double b = at(fx, fy + 1) + (at(fx + 1, fy + 1) - at(fx, fy + 1)) * sx;
    return a + (b - a) * sy;
}

// Three octaves at frequencies 1, 2.1 and 4.3 with weights 0.55, 0.3 and 0.15; the weights sum to
// 1, so the result stays in the 0..1 range of smooth_noise. Seeds +1 and +2 keep the octaves from
// repeating each other.
double fractal(double x, double y, uint32_t seed) {
    return 0.55 * smooth_noise(x, y, seed) + 0.3 * smooth_noise(x * 2.1, y * 2.1, seed + 1) +
           0.15 * smooth_noise(x * 4.3, y * 4.3, seed + 2);
}

// A paint that takes `base` and varies its brightness with grain.
Paint textured(Paint base, double amount, uint32_t seed, double scale = 1.0) {
    // The base paint is moved into the closure, so the returned paint owns it and can outlive the
    // caller's copy.
    return [base = std::move(base), amount, seed, scale](double x, double y, Colour under) {
        const Colour c = base(x, y, under);
        // Maps the fractal's 0..1 to a brightness factor of 1 − amount .. 1 + amount: with amount
        // 0.12 and a fractal value of 0.75 the colour is scaled by 1.06.
        const double g = 1.0 + amount * (fractal(x * scale, y * scale, seed) - 0.5) * 2;
        return colour_scale(c, g);
    };
}

// Each cloud is a wide flat ellipse with a smaller one up and to the right of it. All values come
// from one Prng in a fixed order, so a seed always gives the same sky, and reordering the calls
// moves every cloud.
void draw_clouds(Canvas& canvas, uint64_t seed, double y0, double y1, int count, Colour lit,
                 double alpha) {
    Prng rng(seed);
    // rx is 20 plus up to 50 times unit(), ry 1.2 plus up to 2.2 times unit(): long thin streaks
    // rather than round puffs.
    for (int i = 0; i < count; ++i) {
        const double x = rng.unit() * canvas.width();
        const double y = y0 + rng.unit() * (y1 - y0);
        const double rx = 20 + rng.unit() * 50;
        const double ry = 1.2 + rng.unit() * 2.2;
        // Each main ellipse's opacity is alpha times 0.5 plus half a unit() draw, so streaks vary
        // in strength.
        fill_ellipse(canvas, {x, y}, rx, ry, paint_solid(lit, alpha * (0.5 + 0.5 * rng.unit())));
        // The upper lobe is offset by 0.3 rx right and 0.8 ry up and always drawn at 0.6 of alpha.
        fill_ellipse(canvas, {x + rx * 0.3, y - ry * 0.8}, rx * 0.5, ry * 0.8,
                     paint_solid(lit, alpha * 0.6));
    }
}

// Four strokes make a shallow M with the body at `at`: wing tips at ±size, 0.4 size above it,
// bends at ±0.4 size, 0.1 size above. With size 3 the tips sit at (x ± 3, y − 1.2) and the bends
// at (x ± 1.2, y − 0.3).
void draw_gull(Canvas& canvas, Pt at, double size, Colour colour) {
    stroke_line(canvas, {at.x - size, at.y - size * 0.4}, {at.x - size * 0.4, at.y - size * 0.1},
                0.7, paint_solid(colour));
    stroke_line(canvas, {at.x - size * 0.4, at.y - size * 0.1}, at, 0.7, paint_solid(colour));
    stroke_line(canvas, at, {at.x + size * 0.4, at.y - size * 0.1}, 0.7, paint_solid(colour));
    stroke_line(canvas, {at.x + size * 0.4, at.y - size * 0.1}, {at.x + size, at.y - size * 0.4},
                0.7, paint_solid(colour));
}

// A sailing ship seen from the side, bow to the right; `light` 0..1 lights hull and sails.
void draw_ship(Canvas& canvas, Pt at, double scale, double light, Colour night) {
    // The hull is first pulled 60% from the night colour towards dark wood, then mixed towards the
    // lit tan by `light`; the sails are built the same way from a grey-blue and a pale cream.
    const Colour hull = colour_mix(colour_mix(night, hex(0x2A1A18), 0.6), hex(0xC89060), light);
    const Colour sail = colour_mix(colour_mix(night, hex(0x6A6A80), 0.5), hex(0xFFF4DC), light);
    // Maps ship coordinates, with the origin at the middle of the waterline and y down, to canvas
    // points scaled by `scale`.
    auto P = [&](double x, double y) { return Pt{at.x + x * scale, at.y + y * scale}; };
    // The hull is a trapezoid 34 units long at the deck and 26 at the keel, 5 units deep below the
    // waterline.
    fill_polygon(canvas, {P(-16, 0), P(18, 0), P(13, 5), P(-13, 5)}, paint_solid(hull));
    // A low deckhouse two units tall aft of centre.
    fill_rect(canvas, at.x - 10 * scale, at.y - 2 * scale, at.x + 2 * scale, at.y,
              paint_solid(hull));
    // Two masts, at −6 and 5, each 0.7 wide and 20 tall, darkened 30% towards night.
    for (double mx : {-6.0, 5.0}) {
        fill_rect(canvas, at.x + (mx - 0.35) * scale, at.y - 20 * scale, at.x + (mx + 0.35) * scale,
                  at.y, paint_solid(colour_mix(hull, night, 0.3)));
        // The forward sail is a triangle reaching 7 units ahead of its mast.
        fill_polygon(canvas, {P(mx + 0.6, -18), P(mx + 7, -4), P(mx + 0.6, -3)}, paint_solid(sail));
        // The aft sail mirrors it and is mixed 25% towards night, so the two read as lit and
        // shaded sides.
        fill_polygon(canvas, {P(mx - 0.6, -17), P(mx - 6, -5), P(mx - 0.6, -4)},
                     paint_solid(colour_mix(sail, night, 0.25)));
    }
    // Three portholes along the hull are always drawn lit, so the ship shows lights even at
    // `light` 0.
    for (double lx : {-9.0, -4.0, 1.0})
        fill_ellipse(canvas, P(lx, 2.3), 0.6 * scale, 0.5 * scale, paint_solid(hex(0xFFD070), 0.9));
    // The glow is added only when the ship is lit, with an amount proportional to `light`.
    if (light > 0) fill_all(canvas, paint_glow(at, 26 * scale, hex(0xFFE8B0), 0.35 * light, 2.5));
}

// ---- Overlays.

const std::vector<uint32_t> LABEL_PALETTE = {0x000000, 0x0B0A14, 0xF7EEDA, 0xF3C24E,
                                             0x2B1F40, 0x4D3A6E, 0x8C76B4, 0x1A1428};
// Indices into LABEL_PALETTE, in its order; moving an entry in either list changes the colours of
// every overlay. Index 0 is the transparent background that label tests for.
enum : uint8_t {
    CLEAR = 0,
    OUTLINE = 1,
    INK = 2,
    GOLD = 3,
    PLATE_DARK = 4,
    PLATE = 5,
    PLATE_LIGHT = 6,
    SHADOW = 7
};

// Text with a one-pixel outline on the transparent parts around it.
void label(IndexedImage& image, int x, int y, std::string_view text, uint8_t colour, int sx = 1,
           int sy = 1) {
    // font_draw may report pixels outside the image for text near the edges, so each write is
    // checked against the bounds.
    auto in = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < image.width && py < image.height;
    };
    // First pass: every glyph pixel turns its 3 × 3 neighbourhood into OUTLINE, but only where the
    // pixel is still CLEAR, so plates and earlier text keep their colours.
    font_draw(text, x, y, sx, sy, [&](int px, int py) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (in(px + dx, py + dy) && image.at(px + dx, py + dy) == CLEAR)
                    image.set(px + dx, py + dy, OUTLINE);
    });
    // Second pass paints the glyph pixels themselves in the text colour, replacing the OUTLINE the
    // first pass left on them and leaving the outline only round the letters.
    font_draw(text, x, y, sx, sy, [&](int px, int py) {
        if (in(px, py)) image.set(px, py, colour);
    });
}

void label_centred(IndexedImage& image, int cx, int y, std::string_view text, uint8_t colour,
                   int sx = 1, int sy = 1) {
    // Subtracts half the text width in integer division, so odd widths lean left by half a pixel:
    // width 41 starts 20 pixels left of cx.
    label(image, cx - font_text_width(text, sx) / 2, y, text, colour, sx, sy);
}

// Lines of text centred on `cx`, wrapped to `width`, from `y` on; returns the next free row.
int caption(IndexedImage& image, int cx, int y, std::string_view text, uint8_t colour, int width) {
    // Each wrapped line takes 10 rows; the width is in pixels at scale 1.
    for (const std::string& line : font_wrap(text, width)) {
        label_centred(image, cx, y, line, colour);
        y += 10;
    }
    // The row after the last line, so a caller can continue with a second caption directly below,
    // as the hint captions do.
    return y;
}

// Every overlay in this file is written through here, so all share LABEL_PALETTE and the same
// writer settings.
Bytes labels_file(const IndexedImage& image) {
    return overlay_file(image, LABEL_PALETTE, 3);
}

// A caption strip at the bottom: the scene's line in ink, a hint in gold.
Bytes bottom_caption(std::string_view line, std::string_view hint) {
    // The strip is sized from the bottom up: both texts are wrapped first to count lines, so the
    // block ends at row 198 whatever its length.
    IndexedImage image(320, 200);
    // An empty hint adds no lines and, below, is not drawn.
    int lines = static_cast<int>(font_wrap(line, 304).size() +
                                 (hint.empty() ? 0 : font_wrap(hint, 304).size()));
    // Two caption lines plus one hint line give 3 lines and start at row 168: lines at 168 and
    // 178, the hint at 188.
    int y = 198 - 10 * lines;
    y = caption(image, 160, y, line, INK, 304);
    // The hint starts where the scene's caption ended, so the two never overlap.
    if (!hint.empty()) caption(image, 160, y, hint, GOLD, 304);
    return labels_file(image);
}

}  // namespace

// ---------------------------------------------------------------- title

Bytes title_picture() {
    // Scale 3: three samples per design pixel and side, resolved down to 320 × 200 at the end.
    Canvas c(320, 200, 3);
    const double horizon = 131;
    // The sky gradient runs from the top to the horizon; the sea drawn later covers everything
    // below.
    fill_rect(c, 0, 0, 320, horizon,
              paint_vertical({{0, hex(0x0C0A26)},
                              {46, hex(0x261950)},
                              {90, hex(0x6E3468)},
                              {116, hex(0xC8604E)},
                              {horizon, hex(0xF2A85C)}}));
    draw_stars(c, 11, 0, 0, 320, 92, 150, 96);
    // The sun's centre sits exactly on the horizon; because the sea is drawn after the disc, only
    // its upper half shows.
    const Pt sun{284, horizon};
    // The glow is limited to the sky rectangle and painted before the clouds and the disc, so
    // those sit on top of it.
    fill_rect(c, 0, 0, 320, horizon, paint_glow(sun, 130, hex(0xFF8A50), 0.45, 2.0));
    draw_clouds(c, 12, 92, 124, 9, hex(0xF08A70), 0.35);
    // The disc is painted after the clouds so no cloud crosses the sun.
    fill_ellipse(c, sun, 15, 15, paint_solid(hex(0xFFE4A4)));
    // The sea is given the sun's x, the same column the sky glow is centred on.
    draw_sea(c, 13, horizon, 200, hex(0x6A3864), hex(0x0A0A22), sun.x, hex(0xFFC27A));
    // The headland with the lighthouse.
    const Outline land = {{0, 132}, {0, 103},  {18, 99},   {44, 95},
                          {72, 96}, {94, 107}, {114, 122}, {134, 132}};
    // The headland is filled with a dark gradient before its rim is stroked over it.
    fill_polygon(c, land, paint_vertical({{95, hex(0x261A3A)}, {132, hex(0x0E0A1C)}}));
    // The loop starts at index 1 and stops before the last point, so the vertical edge at x = 0
    // and the closing edge along the horizon are left unlit; only the ridge line catches the
    // sunset.
    for (size_t i = 1; i + 1 < land.size(); ++i)
        stroke_line(c, land[i], land[i + 1], 0.9, paint_solid(hex(0xE08A6A), 0.35));
    LighthouseLook look;
    look.wall = hex(0xCCBCCC);
    look.stripe = hex(0x8A2A44);
    look.shade = hex(0x1A1028);
    look.lamp_glow = 1;
    draw_lighthouse(c, title_layout::LIGHTHOUSE_X, 98, 40, 18, 11, look);
    // Both beams start at the lamp at (58, 31); their ends lie off the canvas, so the beams run
    // out of the picture on either side.
    draw_beam(c, {58, 31}, {330, 14}, 0.07, hex(0xFFE8B0), 0.55);
    draw_beam(c, {58, 31}, {-20, 40}, 0.06, hex(0xFFE8B0), 0.3);
    draw_gull(c, {120, 70}, 3, hex(0x1A1226));
    draw_gull(c, {132, 64}, 2.2, hex(0x1A1226));

    // The name of the game.
    const std::string name = "VELMORROW";
    // Text at 4 × horizontal and 5 × vertical scale, starting at row 11.
    const double sx = 4, sy = 5, y = 11;
    // Centred on TITLE_CENTRE, which the labels also use for the subtitle below it.
    const double x = title_layout::TITLE_CENTRE - text_width(name, sx) / 2;
    // A translucent black copy 2 right and 3 down is the drop shadow, drawn first so the name
    // covers it.
    draw_text(c, x + 2, y + 3, name, sx, sy, paint_solid(hex(0x000000), 0.55));
    // Nine copies at offsets of −0.9, 0 and 0.9 in each direction build a dark outline around the
    // letters.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            draw_text(c, x + dx * 0.9, y + dy * 0.9, name, sx, sy, paint_solid(hex(0x1A0C12)));
    // The name itself in a gradient from pale cream at the top through gold to a deep orange at y
    // + 35.
    draw_text(
        c, x, y, name, sx, sy,
        paint_vertical({{y, hex(0xFFF6C8)}, {y + 16, hex(0xF4BE4C)}, {y + 35, hex(0xB05A26)}}));
    // A copy at vertical scale 1 in translucent white, over the top of the letters, adds a
    // highlight band.
    draw_text(c, x, y, name, sx, 1, paint_solid(hex(0xFFFFFF), 0.45));
    return indexed_file(canvas_resolve(c), 8, 3.0);
}

// The subtitle under the name, three menu plates and a hint at the bottom row.
Bytes title_labels(Lang lang) {
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    label_centred(image, static_cast<int>(title_layout::TITLE_CENTRE), 52, t.subtitle, INK);
    // The plate order matches the key numbers 1, 2, 3 drawn on them.
    const std::string names[3] = {t.start, t.language, t.quit};
    for (int i = 0; i < 3; ++i) {
        const int x0 = static_cast<int>(title_layout::PLATE_LEFT);
        const int x1 = static_cast<int>(title_layout::PLATE_RIGHT);
        const int y0 = static_cast<int>(title_layout::PLATE_TOP[i]);
        const int y1 = y0 + static_cast<int>(title_layout::PLATE_HEIGHT);
        // Four nested rectangles make a bevel: the outline one pixel beyond the plate, then the
        // dark edge, the light edge and the face. Each later fill is smaller, leaving a light row
        // on the top and left and a dark one on the right and bottom.
        fill_rect(image, x0 - 1, y0 - 1, x1 + 2, y1 + 2, OUTLINE);
        fill_rect(image, x0, y0, x1 + 1, y1 + 1, PLATE_DARK);
        fill_rect(image, x0, y0, x1, y1, PLATE_LIGHT);
        fill_rect(image, x0 + 1, y0 + 1, x1, y1, PLATE);
        const int cx = (x0 + x1) / 2;
        const int ty = y0 + 5;
        // The key number is drawn in the plate's light colour at the left edge.
        const std::string key = std::to_string(i + 1);
        font_draw(key, x0 + 5, ty, 1, 1, [&](int px, int py) { image.set(px, py, PLATE_LIGHT); });
        // A shadow copy one pixel right and down is drawn before the name so the name covers most
        // of it.
        font_draw(names[i], cx - font_text_width(names[i]) / 2 + 1, ty + 1, 1, 1,
                  [&](int px, int py) { image.set(px, py, SHADOW); });
        // The first plate, start, is drawn in gold and the others in ink.
        font_draw(names[i], cx - font_text_width(names[i]) / 2, ty, 1, 1,
                  [&](int px, int py) { image.set(px, py, i == 0 ? GOLD : INK); });
    }
    // The hint's row is fixed, so a very long hint could run off the bottom.
    label_centred(image, 160, 188, t.title_hint, INK);
    return labels_file(image);
}

// ---------------------------------------------------------------- shore

namespace {

// The shore scene; `scale` samples per design pixel and side.
Canvas shore_canvas(int scale) {
    using namespace shore_layout;
    // Kept as a Canvas rather than a file so the close-ups can draw more on it at a finer scale
    // and crop it.
    Canvas c(320, 200, scale);
    fill_rect(c, 0, 0, 320, HORIZON,
              paint_vertical({{0, hex(0x18123E)},
                              {34, hex(0x46296A)},
                              {62, hex(0xA84C6C)},
                              {82, hex(0xEC8858)},
                              {HORIZON, hex(0xFAC474)}}));
    draw_stars(c, 21, 0, 0, 320, 40, 40, 44);
    // The sun is one pixel below the horizon, and the sea drawn after it covers the part under the
    // water line.
    const Pt sun{210, HORIZON + 1};
    fill_rect(c, 0, 0, 320, HORIZON, paint_glow(sun, 110, hex(0xFF9A5A), 0.5, 2.0));
    draw_clouds(c, 22, 50, 84, 10, hex(0xFFA07A), 0.35);
    // The disc is drawn after the glow and the clouds so it stays bright.
    fill_ellipse(c, sun, 11, 11, paint_solid(hex(0xFFEAB0)));
    // A far island on the horizon.
    fill_polygon(c, {{252, HORIZON}, {262, 87}, {276, 85}, {290, 88}, {306, HORIZON}},
                 paint_solid(hex(0x6A3C62), 0.8));
    // The sea stops 4 rows below BEACH; the beach edge swings at most 3.4 rows either side of
    // BEACH, so the sand always covers the sea's lower border.
    draw_sea(c, 23, HORIZON, BEACH + 4, hex(0x9A5470), hex(0x1C2450), sun.x, hex(0xFFD68A));

    // The beach, its wet edge and the foam.
    Outline beach;
    // The wavy edge takes a point every 8 pixels from 0 to 320, 41 points, with two sines of
    // different period so the line does not look regular.
    for (int x = 0; x <= 320; x += 8)
        beach.push_back(
            {static_cast<double>(x), BEACH + 2.2 * std::sin(x * 0.045) + 1.2 * std::sin(x * 0.13)});
    // The two bottom corners close the outline; they are appended last so the loop below can tell
    // the edge points from them by index.
    beach.push_back({320, 200});
    beach.push_back({0, 200});
    // Sand gradient from warm at the water to dark at the bottom, with 12% grain at 1.5 times the
    // default texture frequency.
    fill_polygon(
        c, beach,
        textured(paint_vertical({{BEACH, hex(0xC08A6E)}, {200, hex(0x5E4048)}}), 0.12, 7, 1.5));
    // The bound keeps the strokes on the wavy edge and away from the two corner points, so the
    // bottom and sides get no foam.
    for (size_t i = 0; i + 3 < beach.size() - 2; ++i) {
        stroke_line(c, beach[i], beach[i + 1], 1.1, paint_solid(hex(0xFFF0E0), 0.55));
        // A broad dark stroke 1.6 rows below the foam is the wet band of sand.
        stroke_line(c, {beach[i].x, beach[i].y + 1.6}, {beach[i + 1].x, beach[i + 1].y + 1.6}, 2.2,
                    paint_solid(hex(0x4A3040), 0.25));
    }

    // The headland and the lighthouse.
    fill_polygon(
        c, rocks(),
        textured(paint_vertical({{104, hex(0x5A3A58)}, {152, hex(0x24182A)}}), 0.25, 9, 0.5));
    // The outline is fetched again because the fill above consumed a temporary.
    const Outline r = rocks();
    // Only the first half of the outline's edges gets the warm rim light.
    for (size_t i = 0; i + 1 < r.size() / 2 + 1; ++i)
        stroke_line(c, r[i], r[i + 1], 1.0, paint_solid(hex(0xF0A070), 0.35));
    LighthouseLook look;
    look.wall = hex(0xEADAD6);
    look.stripe = hex(0xB03C4C);
    look.shade = hex(0x3A2440);
    look.lamp = hex(0x3C3C54);
    draw_lighthouse(c, TOWER_X, 107, 30, 28, 17, look);
    // The door is filled and then outlined.
    fill_polygon(c, door(), paint_vertical({{88, hex(0x5A3424)}, {106, hex(0x2A160E)}}));
    const Outline d = door();
    // The bound leaves out the edge from the last point back to the first, so one side of the door
    // has no dark line.
    for (size_t i = 0; i + 1 < d.size(); ++i)
        stroke_line(c, d[i], d[i + 1], 0.8, paint_solid(hex(0x1E1010)));
    fill_ellipse(c, {97, 99}, 0.8, 0.8, paint_solid(hex(0xE0B060)));

    // The pier and its posts.
    for (int i = 0; i <= 8; ++i) {
        // Nine posts, t = 0..1 along the pier: x goes from 214 to 318 and the top rises from 158
        // to 128, while width shrinks from 2.8 to 0.8 and height from 12 to 6. Post 4 (t = 0.5)
        // stands at x 266, top 143, 1.8 wide and 9 tall.
        const double t = i / 8.0;
        const double x = 214 + t * 104;
        const double top = 158 - t * 30;
        fill_rect(c, x - 1.4 + t, top, x + 1.4 - t, top + 12 - t * 6, paint_solid(hex(0x2A1A1E)));
    }
    // The deck is painted per sample: the colour brightens from x 200 to 320 across the polygon's
    // span.
    fill_polygon(
        c, {{200, 156}, {232, 156}, {320, 130}, {320, 122}}, [](double x, double y, Colour) {
            // Diagonal stripes where 0.9x + 0.3y modulo 5 is under 0.6 are darkened to 70%,
            // marking plank joints.
            const double plank = std::fmod(x * 0.9 + y * 0.3, 5.0) < 0.6 ? 0.7 : 1.0;
            return colour_scale(colour_mix(hex(0x8A5E48), hex(0xD0946A), (x - 200) / 120), plank);
        });
    // A lit stroke along the deck's far edge.
    stroke_line(c, {200, 156}, {320, 122}, 0.8, paint_solid(hex(0xFFC890), 0.6));

    // The signpost.
    fill_rect(c, 19, 150, 25, 182, paint_solid(hex(0x4A2E22)));
    fill_rect(c, 19, 150, 20.5, 182, paint_solid(hex(0xA0704A)));
    // An arrow-shaped board pointing right.
    const Outline sign = {{8, 146}, {52, 146}, {58, 153}, {52, 160}, {8, 160}};
    fill_polygon(c, sign, paint_vertical({{146, hex(0xC8925C)}, {160, hex(0x7A5030)}}));
    // The modulo closes the outline, so all five edges are stroked.
    for (size_t i = 0; i < sign.size(); ++i)
        stroke_line(c, sign[i], sign[(i + 1) % sign.size()], 0.8, paint_solid(hex(0x2A1810)));
    // Three strokes, each 6 pixels shorter than the last, stand for the writing on the board.
    for (int i = 0; i < 3; ++i)
        stroke_line(c, {14, 150.5 + i * 3.2}, {46.0 - i * 6, 150.5 + i * 3.2}, 0.9,
                    paint_solid(hex(0x3A2214), 0.8));

    // The bottle in the sand.
    fill_polygon(c, {{160, 165}, {174, 158}, {179, 161}, {165, 168}},
                 paint_solid(hex(0x2E7A56), 0.9));
    // The neck, then the cork at its end.
    fill_polygon(c, {{174, 158}, {180, 155.5}, {181.5, 157.5}, {179, 161}},
                 paint_solid(hex(0x2E7A56), 0.9));
    // The cork rectangle sits at the neck's tip.
    fill_rect(c, 180, 155, 182.5, 157.5, paint_solid(hex(0xB08050)));
    stroke_line(c, {162, 164.5}, {173, 159}, 0.7, paint_solid(hex(0xD8FFE8), 0.8));
    // A pale patch inside the bottle is the rolled-up message.
    fill_polygon(c, {{164, 163.5}, {171, 160.5}, {172, 162}, {165, 165}},
                 paint_solid(hex(0xF0E6C8), 0.8));

    draw_gull(c, {150, 40}, 3.5, hex(0x22182E));
    draw_gull(c, {168, 46}, 2.6, hex(0x22182E));
    draw_gull(c, {236, 30}, 2.0, hex(0x22182E));
    return c;
}

// A close-up: the 160 × 100 design pixels from (x0, y0) of a canvas drawn at scale 6, each
// game pixel the average of 3 × 3 samples.
TrueImage close_up(const Canvas& c, int x0, int y0) {
    // At scale 6 a design pixel is 6 × 6 samples; averaging 3 × 3 samples per game pixel doubles
    // the size. The sample index reaches x0 * 6 + 959 across and y0 * 6 + 599 down, so it stays
    // within the 1920 × 1200 samples only for x0 ≤ 160 and y0 ≤ 100.
    TrueImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            Colour sum;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    // For x0 = 30, x = 319, i = 2 the sample column is 180 + 957 + 2 = 1139.
                    const Colour& v = c.sample(x0 * 6 + x * 3 + i, y0 * 6 + y * 3 + j);
                    sum = colour_add(sum, v);
                }
            // Scaling the sum by 1/9 gives the mean of the nine samples.
            image.pixels[static_cast<size_t>(y) * 320 + x] = colour_rgb(colour_scale(sum, 1.0 / 9));
        }
    return image;
}

}  // namespace

// The full scene at scale 3, written through ham_file rather than indexed_file as the other stills
// are.
Bytes shore_picture() {
    return ham_file(canvas_resolve(shore_canvas(3)));
}

Bytes gulls_picture() {
    // Scale 6 gives the samples the close-up averages; the extra gulls use design coordinates and
    // are drawn before the crop.
    Canvas c = shore_canvas(6);
    // Gulls wheeling round the lamp room.
    draw_gull(c, {72, 36}, 5.5, hex(0x22182E));
    draw_gull(c, {118, 24}, 4.5, hex(0x22182E));
    draw_gull(c, {136, 52}, 3.6, hex(0x2A2036));
    draw_gull(c, {58, 62}, 3.0, hex(0x2A2036));
    // The 320 × 200 close-up image is written as an indexed picture.
    return indexed_file(close_up(c, 30, 0), 5, 5.0);
}

// The crop at (142, 72) spans x 142..302 and y 72..172; the splash at (222, 128) lies at its
// horizontal centre.
Bytes splash_picture() {
    Canvas c = shore_canvas(6);
    // Something has dropped into the sea: spray, drops and rings on the water.
    const Pt at{222, 128};
    // Three rings widening by 7 and 1.6 units and fading from 0.7 to 0.3 opacity.
    for (int ring = 0; ring < 3; ++ring) {
        // Each ring is 48 points with the closing edge added through the modulo.
        const double rx = 9 + ring * 7, ry = 2.2 + ring * 1.6;
        const std::vector<Pt> outer = ellipse_points(at, rx, ry, 48);
        for (size_t i = 0; i < outer.size(); ++i)
            stroke_line(c, outer[i], outer[(i + 1) % outer.size()], 0.6,
                        paint_solid(hex(0xFFF0DC), 0.7 - ring * 0.2));
    }
    // A fixed seed keeps the splash the same on every build; the spray and the drops share this
    // one generator, so adding a draw before them reshapes both.
    Prng rng(31);
    for (int i = 0; i < 9; ++i) {
        // Nine spikes fanned evenly from 0.22π to 0.78π, each jittered by 0.08 times symmetric().
        const double a = PI * (0.22 + 0.56 * i / 8.0) + 0.08 * rng.symmetric();
        // Length 10 plus up to 9 times unit(); the middle spike, i = 4, gets 6 more.
        const double r = 10 + 9 * rng.unit() + (i == 4 ? 6 : 0);
        // Subtracting the cosine and sine sends tips up and to both sides; the 1.3 stretches them
        // vertically.
        const Pt tip{at.x - std::cos(a) * r, at.y - std::sin(a) * r * 1.3};
        fill_polygon(c, {{at.x - 1.6, at.y}, tip, {at.x + 1.6, at.y}},
                     paint_solid(hex(0xF4F0FF), 0.55));
    }
    fill_ellipse(c, at, 6, 1.6, paint_solid(hex(0xFFFFFF), 0.8));
    for (int i = 0; i < 18; ++i) {
        // Drops scatter between 0.1π and 0.9π, 6 to 22 units out and lifted 6 above the splash,
        // with 1.2 vertical stretch.
        const double a = PI * (0.1 + 0.8 * rng.unit());
        const double r = 6 + rng.unit() * 16;
        fill_ellipse(c, {at.x - std::cos(a) * r, at.y - 6 - std::sin(a) * r * 1.2}, 0.7, 0.9,
                     paint_solid(hex(0xFFF6E8), 0.9));
    }
    // Cropped around the splash and written as an indexed picture.
    return indexed_file(close_up(c, 142, 72), 5, 5.0);
}

// Caption and hint at the bottom of the screen.
Bytes shore_labels(Lang lang) {
    return bottom_caption(texts(lang).shore, texts(lang).shore_hint);
}

// ---------------------------------------------------------------- map

Bytes map_picture() {
    using namespace map_layout;
    // The canvas is 640 wide while map_layout uses a 320-wide space: every layout x is doubled and
    // y kept, matching the 320 × 200 overlay that labels the places.
    Canvas c(640, 200, 2);
    // Scales x by 2 and y by 1 with no offset.
    auto X = [](const Outline& o) { return transform_points(o, 2, 1, 0, 0); };
    // Parchment with grain at 0.15 times the texture frequency, so the blotches are large.
    fill_all(c,
             textured(paint_vertical({{0, hex(0xECDCB4)}, {200, hex(0xD6BC8C)}}), 0.1, 31, 0.15));
    // Stains of age.
    Prng rng(32);
    // Seven faint stains placed by a fixed seed.
    for (int i = 0; i < 7; ++i)
        fill_ellipse(c, {rng.unit() * 640, rng.unit() * 200}, 20 + rng.unit() * 60,
                     8 + rng.unit() * 20, paint_solid(hex(0xA07840), 0.08));
    // The sea within a frame.
    fill_rect(c, 20, 10, 620, 186, paint_solid(hex(0x88A8A0), 0.55));
    // 16 rows of 22 wave marks, odd rows shifted 13 units; each mark is a three-segment zigzag 12
    // units wide.
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 22; ++col) {
            // Rows are 10.5 apart from y 18; columns 27 apart from x 34.
            const double x = 34 + col * 27 + (row % 2) * 13;
            const double y = 18 + row * 10.5;
            for (int k = 0; k < 3; ++k)
                stroke_line(c, {x + k * 4, y + (k % 2 ? 1.2 : 0)},
                            {x + k * 4 + 4, y + (k % 2 ? 0 : 1.2)}, 0.6,
                            paint_solid(hex(0x4A6E70), 0.55));
        }
    }
    // The island: shoals, coast, land and hills.
    fill_polygon(c, transform_points(island(), 2.08, 1.08, -12, -7),
                 paint_solid(hex(0xB8CCB0), 0.6));
    // The coast in the doubled coordinates, with a fine texture; the pale shoal drawn before it is
    // 2.08 × 1.08 and shifted, so it shows as a band beyond the coast.
    fill_polygon(c, X(island()), textured(paint_solid(hex(0xDCCB94)), 0.08, 33, 0.3));
    const Outline isl = X(island());
    // The modulo closes the coastline.
    for (size_t i = 0; i < isl.size(); ++i)
        stroke_line(c, isl[i], isl[(i + 1) % isl.size()], 1.4, paint_solid(hex(0x5A3C20)));
    // Hills in layout coordinates through X, a lighter ring and a darker crest.
    fill_polygon(c, X({{120, 70}, {160, 54}, {200, 62}, {212, 90}, {180, 112}, {130, 104}}),
                 paint_solid(hex(0x9AAA6A), 0.8));
    fill_polygon(c, X({{150, 76}, {172, 68}, {190, 80}, {176, 94}}),
                 paint_solid(hex(0x7A8A50), 0.8));
    // Footpaths between the places.
    auto path = [&](Pt a, Pt b) {
        // Dots about every 5 layout units, measured before the x doubling; paths shorter than 10
        // units get none.
        const int dots = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 5);
        // Starting at 1 and stopping before `dots` leaves the ends free for the place markers; a
        // path 50 long gives 10 and draws 9.
        for (int i = 1; i < dots; ++i) {
            const double t = static_cast<double>(i) / dots;
            fill_ellipse(c,
                         {2 * (a.x + (b.x - a.x) * t), a.y + (b.y - a.y) * t + std::sin(t * 6) * 3},
                         1.6, 0.8, paint_solid(hex(0x7A4A24)));
        }
    };
    // All paths start at the shore.
    path(SHORE_AT, LIGHTHOUSE_AT);
    path(SHORE_AT, {CAVE_AT.x + 14, CAVE_AT.y + 6});
    path(SHORE_AT, {PIER_AT.x - 22, PIER_AT.y});
    // Places: the lighthouse, the beach, the pier, the cave.
    LighthouseLook look;
    look.wall = hex(0xF4ECDC);
    look.stripe = hex(0xA83A3A);
    look.shade = hex(0x4A3420);
    look.lamp = hex(0x706040);
    // A flat shadow under the tower's base.
    fill_ellipse(c, {2 * LIGHTHOUSE_AT.x, LIGHTHOUSE_AT.y + 9}, 16, 3,
                 paint_solid(hex(0x8A7A5A), 0.6));
    draw_lighthouse(c, 2 * LIGHTHOUSE_AT.x, LIGHTHOUSE_AT.y + 9, LIGHTHOUSE_AT.y - 4, 14, 9, look);
    // The beach patch, and three short strokes below it for surf.
    fill_ellipse(c, {2 * SHORE_AT.x, SHORE_AT.y + 2}, 50, 6, paint_solid(hex(0xF2DEA0)));
    for (int k = 0; k < 3; ++k)
        stroke_line(c, {2 * SHORE_AT.x - 40 + k * 30, SHORE_AT.y + 10},
                    {2 * SHORE_AT.x - 26 + k * 30, SHORE_AT.y + 9}, 0.8,
                    paint_solid(hex(0x4A6E70)));
    // The pier deck runs from 22 left to 16 right of PIER_AT in layout units.
    fill_rect(c, 2 * (PIER_AT.x - 22), PIER_AT.y - 2, 2 * (PIER_AT.x + 16), PIER_AT.y + 2,
              paint_solid(hex(0x7A4A24)));
    // Six legs, 14 canvas pixels apart and 2 wide, below the deck.
    for (int k = 0; k < 6; ++k)
        fill_rect(c, 2 * (PIER_AT.x - 20) + k * 14, PIER_AT.y + 2,
                  2 * (PIER_AT.x - 20) + k * 14 + 2, PIER_AT.y + 5, paint_solid(hex(0x5A3418)));
    // The cave mouth in dark brown, then a translucent mound around it.
    fill_polygon(c, X({{60, 98}, {62, 86}, {70, 82}, {78, 86}, {80, 98}}),
                 paint_solid(hex(0x2A1A10)));
    fill_polygon(c, X({{52, 100}, {58, 78}, {70, 72}, {84, 80}, {90, 100}}),
                 paint_solid(hex(0x6A5030), 0.35));
    // The title cartouche.
    const Outline car = X(cartouche());
    // A shadow copy of the cartouche shifted 3 right and 2 down, drawn first.
    fill_polygon(c, transform_points(car, 1, 1, 3, 2), paint_solid(hex(0x3A2410), 0.4));
    fill_polygon(c, car, paint_vertical({{156, hex(0xF4E6C0)}, {176, hex(0xD8BC8A)}}));
    for (size_t i = 0; i < car.size(); ++i)
        stroke_line(c, car[i], car[(i + 1) % car.size()], 1.4, paint_solid(hex(0x5A3C20)));
    // Drawing the name twice, one pixel apart, thickens its strokes.
    for (double bold : {0.0, 1.0})
        draw_text(c, 116 - text_width("VELMORROW", 2) / 2 + bold, 162.5, "VELMORROW", 2, 1,
                  paint_solid(hex(0x7A2A1A)));
    // Compass rose.
    const Pt rose{560, 44};
    // Eight points, k = 0 at −π/2 pointing up as north; even k are 22 long, odd k 12.
    for (int k = 0; k < 8; ++k) {
        const double a = k * PI / 4 - PI / 2;
        const double len = k % 2 ? 12 : 22;
        // x offsets are doubled, as everywhere on this canvas, to keep the rose round after the
        // 2:1 stretch.
        const Pt tip{rose.x + 2 * len * std::cos(a), rose.y + len * std::sin(a)};
        // The base points sit 4 units either side, at right angles to the point.
        const Pt l{rose.x + 2 * 4 * std::cos(a - PI / 2), rose.y + 4 * std::sin(a - PI / 2)};
        const Pt rgt{rose.x + 2 * 4 * std::cos(a + PI / 2), rose.y + 4 * std::sin(a + PI / 2)};
        fill_polygon(c, {rose, l, tip}, paint_solid(hex(0x5A3C20)));
        fill_polygon(c, {rose, rgt, tip}, paint_solid(hex(0xC89A5A)));
    }
    // The N above the top point.
    draw_text(c, rose.x - 5, 11, "N", 2, 1, paint_solid(hex(0x5A3C20)));
    // Double frame.
    for (double inset : {4.0, 9.0}) {
        // The outer frame is 2.4 thick and the inner one 1.0.
        const double w = inset == 4.0 ? 2.4 : 1.0;
        stroke_line(c, {inset * 2, inset}, {640 - inset * 2, inset}, w, paint_solid(hex(0x5A3C20)));
        stroke_line(c, {inset * 2, 200 - inset}, {640 - inset * 2, 200 - inset}, w,
                    paint_solid(hex(0x5A3C20)));
        // Vertical lines are twice as thick and their insets are doubled in x, so both frames look
        // even after the stretch.
        stroke_line(c, {inset * 2, inset}, {inset * 2, 200 - inset}, w * 2,
                    paint_solid(hex(0x5A3C20)));
        stroke_line(c, {640 - inset * 2, inset}, {640 - inset * 2, 200 - inset}, w * 2,
                    paint_solid(hex(0x5A3C20)));
    }
    return indexed_file(canvas_resolve(c), 4, 10.0, 0x8000);
}

// Labels use the layout coordinates directly because this image is 320 wide, with fixed offsets to
// clear each marker.
Bytes map_labels(Lang lang) {
    using namespace map_layout;
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    // The lighthouse name sits 12 rows below its point.
    label_centred(image, static_cast<int>(LIGHTHOUSE_AT.x), static_cast<int>(LIGHTHOUSE_AT.y) + 12,
                  t.map_lighthouse, INK);
    label_centred(image, static_cast<int>(SHORE_AT.x), static_cast<int>(SHORE_AT.y) + 10,
                  t.map_shore, INK);
    label_centred(image, static_cast<int>(PIER_AT.x) - 4, static_cast<int>(PIER_AT.y) - 16,
                  t.map_pier, INK);
    label_centred(image, static_cast<int>(CAVE_AT.x), static_cast<int>(CAVE_AT.y) + 16, t.map_cave,
                  INK);
    // The hint in gold on the bottom row.
    label_centred(image, 160, 188, t.map_hint, GOLD);
    return labels_file(image);
}

// ---------------------------------------------------------------- pier

Bytes pier_picture() {
    using namespace pier_layout;
    // The pier seen down its length, running to the horizon.
    Canvas c(320, 200, 3);
    fill_rect(c, 0, 0, 320, HORIZON,
              paint_vertical({{0, hex(0x1E1848)},
                              {44, hex(0x6A4478)},
                              {70, hex(0xD07C78)},
                              {HORIZON, hex(0xF2B07A)}}));
    // Fewer stars than other scenes, limited to the top 30 rows.
    draw_stars(c, 41, 0, 0, 320, 30, 30, 34);
    const Pt sun{92, HORIZON + 2};
    fill_rect(c, 0, 0, 320, HORIZON, paint_glow(sun, 100, hex(0xFF9A60), 0.45, 2.0));
    draw_clouds(c, 42, 30, 70, 8, hex(0xF4A08A), 0.35);
    // The sea's highlight column follows the sun's x.
    draw_sea(c, 43, HORIZON, 200, hex(0x9A607C), hex(0x121A38), sun.x, hex(0xFFD28A));

    // Posts on both sides of the deck, smaller with distance.
    const Outline dk = deck();
    // Nine pairs of posts; t = (i/8)^1.6 crowds the far posts together. Post 4 gets t ≈ 0.33: y ≈
    // 161.7, width ≈ 5.0, height ≈ 17.7.
    for (int i = 0; i < 9; ++i) {
        const double t = std::pow(i / 8.0, 1.6);
        const double y = 200 - t * (200 - 84);
        // The left posts follow the deck edge from corner 0 to corner 3 and the right posts from
        // corner 1 to corner 2, so deck() must list its corners in that order.
        const double left = dk[0].x + (dk[3].x - dk[0].x) * t;
        const double right = dk[1].x + (dk[2].x - dk[1].x) * t;
        // Near posts are 7 wide and 25 tall, the farthest 1 by 3.
        const double w = 6 * (1 - t) + 1;
        const double h = 22 * (1 - t) + 3;
        for (double x : {left, right}) {
            fill_rect(c, x - w / 2, y - 2, x + w / 2, y + h, paint_solid(hex(0x2A1A1C)));
            // Below each post a translucent copy 0.6 of its height is its reflection.
            fill_rect(c, x - w / 2, y + h, x + w / 2, y + h * 1.6,
                      paint_solid(hex(0x2A1A1C), 0.35));
        }
    }
    // The deck is shaded per sample; t is 0 at the bottom row and 1 at row 84.
    fill_polygon(c, dk, [&](double x, double y, Colour) {
        // A deck spanning the height from 200 up to 84 is assumed.
        const double t = (200 - y) / (200 - 84);
        // Cross seams where the fraction of (1 − t)^0.6 · 40 is below 0.12; that curve steepens as
        // t nears 1, so the seams come closer together towards the far end.
        const double seam = std::fmod(std::pow(1 - t, 0.6) * 40, 1.0) < 0.12 ? 0.65 : 1.0;
        // Offset from the centre line divided by a half width that narrows from 70 to 50 along the
        // deck.
        const double across = (x - 160) / (50 + 20 * (1 - t));
        // Lengthwise grooves at every third of that span; adding 30 keeps the fmod argument
        // positive left of centre.
        const double groove = std::fabs(std::fmod(across * 3 + 30, 1.0)) < 0.06 ? 0.8 : 1.0;
        const Colour base = colour_mix(hex(0x7A5440), hex(0xD09A74), t);
        return colour_scale(base, seam * groove);
    });
    // The left edge is drawn dark, the right edge lit.
    stroke_line(c, dk[0], dk[3], 1.2, paint_solid(hex(0x3A2420)));
    stroke_line(c, dk[1], dk[2], 1.2, paint_solid(hex(0xFFC890), 0.5));
    // A lantern post halfway along.
    fill_rect(c, 193, 96, 195, 126, paint_solid(hex(0x2A1A1C)));
    // The lantern housing and, inside it, its glowing pane.
    fill_rect(c, 191, 92, 197, 98, paint_solid(hex(0x4A3A30)));
    fill_rect(c, 192, 93, 196, 97, paint_solid(hex(0xE0B070), 0.8));

    // The rowing boat, tied to a post.
    fill_polygon(c, {{206, 158}, {266, 158}, {258, 172}, {214, 172}},
                 paint_solid(hex(0x0E1226), 0.4));
    // The hull, then a dark strip for the inside and a lit gunwale.
    fill_polygon(c, {{206, 140}, {268, 138}, {259, 156}, {214, 157}},
                 paint_vertical({{138, hex(0x8A5434)}, {157, hex(0x3A2016)}}));
    // The inside band lies just below the gunwale.
    fill_polygon(c, {{210, 141}, {264, 139.5}, {262, 143}, {212, 144}}, paint_solid(hex(0x2A160E)));
    stroke_line(c, {206, 140}, {268, 138}, 1.0, paint_solid(hex(0xE0A070)));
    // Two thwarts across the boat.
    for (double x : {226.0, 246.0})
        fill_rect(c, x, 140, x + 3, 143, paint_solid(hex(0xB07A50)));
    // The mooring line up to the post.
    stroke_line(c, {210, 141}, {228, 128}, 0.6, paint_solid(hex(0xD8C8A0)));
    stroke_line(c, {250, 141}, {284, 131}, 0.9, paint_solid(hex(0x6A4A30)));  // an oar

    draw_gull(c, {60, 36}, 3, hex(0x22182E));
    // The gulls are drawn last so they cross the sky on top of everything.
    draw_gull(c, {258, 22}, 2.4, hex(0x22182E));
    return indexed_file(canvas_resolve(c), 5, 5.0);
}

// Caption at the top of the screen with the hint right below it.
Bytes pier_labels(Lang lang) {
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    // caption returns the row after the last line, where the hint starts.
    int y = caption(image, 160, 3, t.pier, INK, 304);
    caption(image, 160, y, t.pier_hint, GOLD, 304);
    return labels_file(image);
}

// ---------------------------------------------------------------- stairs

Bytes stairs_picture() {
    using namespace stairs_layout;
    // The room at the bottom of the stairs, lit by the oil lamp.
    Canvas c(320, 200, 3);
    // Stone wall in courses of blocks.
    fill_all(c, [](double x, double y, Colour) {
        // Courses 11 rows tall; odd courses are shifted 9, half a block, so joints alternate.
        const double row = std::floor(y / 11);
        // fmod of the course number by 2 is 0 or 1, giving an offset of 0 or 9.
        const double off = std::fmod(row, 2) * 9;
        const double bx = std::fmod(x + off, 18);
        const double by = std::fmod(y, 11);
        // A line of mortar along the top and left 0.9 of each 18 × 11 block.
        const bool mortar = bx < 0.9 || by < 0.9;
        // One brightness per block from grain on the whole block and course numbers; x 30, y 15
        // lies in course 1, block 2.
        const double tone = 0.85 + 0.3 * grain(std::floor((x + off) / 18), row, 51);
        const Colour stone =
            colour_scale(hex(0x5A5868), tone * (0.92 + 0.16 * fractal(x * 0.3, y * 0.3, 52)));
        return mortar ? hex(0x2A2834) : stone;
    });
    // The window and the evening outside.
    const Outline win = {{150, 78}, {150, 46}, {156, 38}, {166, 35},
                         {176, 38}, {182, 46}, {182, 78}};
    // The window recess is filled dark, then the glass is drawn inside it.
    fill_polygon(c, win, paint_solid(hex(0x1A1618)));
    // The glass is scaled to 0.82 × 0.86 with offsets that keep x 166 fixed and move the bottom
    // from row 78 to 79, leaving a dark frame on the other sides.
    fill_polygon(c, transform_points(win, 0.82, 0.86, 166 * 0.18, 78 * 0.14 + 1),
                 paint_vertical({{36, hex(0x2A2060)}, {60, hex(0x8A4A7A)}, {78, hex(0xF0A070)}}));
    // A vertical and a horizontal bar split the glass.
    fill_rect(c, 165, 38, 167, 78, paint_solid(hex(0x1A1618)));
    fill_rect(c, 153, 58, 179, 60, paint_solid(hex(0x1A1618)));
    // Floor.
    fill_rect(c, 0, 168, 320, 200, [](double x, double y, Colour) {
        // Boards 8 rows tall; vertical joints every 40 columns, moved 23 along on each board.
        const double seam =
            std::fmod(x + std::floor(y / 8) * 23, 40) < 0.8 || std::fmod(y, 8) < 0.7;
        return colour_scale(colour_mix(hex(0x5A3A26), hex(0x2A1A12), (y - 168) / 32),
                            seam ? 0.6 : 1.0);
    });
    // The door out.
    fill_polygon(c, transform_points(door(), 1.15, 1.0, -3, -2), paint_solid(hex(0x8A8490)));
    // The door is drawn over a slightly wider stone frame, with a plank joint every 8 columns.
    fill_polygon(c, door(), [](double x, double y, Colour) {
        // Plank joints fall every 8 columns counted from x 8.
        const double plank = std::fmod(x - 8, 8) < 0.8 ? 0.6 : 1.0;
        return colour_scale(colour_mix(hex(0x7A4A2A), hex(0x3A2014), (y - 70) / 110), plank);
    });
    // Two iron bands across the door.
    for (double y : {96.0, 150.0})
        fill_rect(c, 8, y, 48, y + 3, paint_solid(hex(0x2A2A30)));
    fill_ellipse(c, {41, 126}, 3, 3, paint_solid(hex(0x2A2A30)));
    fill_ellipse(c, {41, 126}, 1.8, 1.8, paint_solid(hex(0x7A5A3A)));
    // The spiral stairs, step over step up to the right.
    for (int i = 10; i >= 0; --i) {
        // Drawn from the top step, i = 10, down to i = 0, so each lower step covers the one above
        // it. Step i = 10 sits at y 21, x 282.
        const double y = 196 - i * 17.5;
        const double x = 214 + i * 6.8;
        // Higher steps are mixed further towards the dark grey.
        const Colour top = colour_mix(hex(0x8A7A70), hex(0x5A5050), i / 12.0);
        // The riser, at 55% of the tread colour.
        fill_polygon(c, {{x, y - 4}, {320, y - 8}, {320, y + 9}, {x + 2, y + 12}},
                     paint_solid(colour_scale(top, 0.55)));
        // The tread on top of it.
        fill_polygon(c, {{x, y - 4}, {320, y - 8}, {320, y - 4}, {x + 1, y}}, paint_solid(top));
        stroke_line(c, {x, y - 4}, {320, y - 8}, 0.8, paint_solid(hex(0xE0B080), 0.4));
    }
    // The rail and its eight balusters climb with the steps.
    stroke_line(c, {222, 150}, {300, 6}, 1.6, paint_solid(hex(0x2A1A12)));
    // Balusters 9.7 across and 18 up from each other.
    for (int i = 0; i < 8; ++i)
        stroke_line(c, {226 + i * 9.7, 152.0 - i * 18}, {226 + i * 9.7, 168.0 - i * 18}, 0.9,
                    paint_solid(hex(0x2A1A12)));
    // The desk with the oil lamp, the logbook and the radio.
    fill_rect(c, 62, 126, 182, 133, paint_vertical({{126, hex(0x9A6438)}, {133, hex(0x5A3418)}}));
    fill_rect(c, 66, 133, 72, 176, paint_solid(hex(0x4A2A14)));
    fill_rect(c, 172, 133, 178, 176, paint_solid(hex(0x4A2A14)));
    fill_rect(c, 72, 133, 172, 146, paint_solid(hex(0x6A4020)));
    fill_rect(c, 114, 137, 120, 140, paint_solid(hex(0xC09060)));
    // The logbook's cover, then two open pages meeting at x 104.
    fill_polygon(c, logbook(), paint_solid(hex(0x4A2014)));
    // The left page, then the right.
    fill_polygon(c, {{84, 118}, {104, 115}, {104, 127}, {83, 127}}, paint_solid(hex(0xEADCC0)));
    fill_polygon(c, {{104, 115}, {124, 118}, {125, 127}, {104, 127}}, paint_solid(hex(0xF2E6CC)));
    for (int k = 0; k < 4; ++k) {
        stroke_line(c, {87, 119.5 + k * 2}, {101, 117.5 + k * 2}, 0.5,
                    paint_solid(hex(0x3A2A2A), 0.8));
        stroke_line(c, {107, 117.5 + k * 2}, {121, 119.5 + k * 2}, 0.5,
                    paint_solid(hex(0x3A2A2A), 0.8));
    }
    // The radio cabinet.
    fill_rect(c, 134, 98, 174, 128, paint_vertical({{98, hex(0x5A4A3A)}, {128, hex(0x2A2018)}}));
    // The speaker grille alternates dark and light bands every 2.5 rows.
    fill_rect(c, 137, 101, 159, 125, [](double, double y, Colour) {
        return std::fmod(y, 2.5) < 1.1 ? hex(0x1A1410) : hex(0x6A5A48);
    });
    // The dial and its needle.
    fill_ellipse(c, {166, 108}, 5, 5, paint_solid(hex(0xD8C898)));
    stroke_line(c, {166, 108}, {168.5, 104.5}, 0.6, paint_solid(hex(0x8A2A1A)));
    fill_ellipse(c, {163, 121}, 2, 2, paint_solid(hex(0x1A1410)));
    fill_ellipse(c, {170, 121}, 2, 2, paint_solid(hex(0x1A1410)));
    // The aerial wire up the wall.
    stroke_line(c, {170, 98}, {186, 62}, 0.7, paint_solid(hex(0x2A2A2A)));
    // The oil lamp lights the room.
    fill_rect(c, 66, 122, 76, 126, paint_solid(hex(0x6A4A20)));
    // The flame.
    fill_ellipse(c, {71, 116}, 4, 6, paint_solid(hex(0xFFE0A0), 0.85));
    // A wide warm glow and then a small bright one are added over the whole canvas last, so the
    // light falls on everything drawn before.
    fill_all(c, paint_glow({71, 114}, 170, hex(0xFFA850), 0.55, 1.6));
    fill_all(c, paint_glow({71, 114}, 24, hex(0xFFE8B0), 0.7, 2.0));
    // Written as an indexed picture.
    return indexed_file(canvas_resolve(c), 6, 4.0);
}

// Caption at the top with its hint below.
Bytes stairs_labels(Lang lang) {
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    int y = caption(image, 160, 3, t.stairs, INK, 304);
    caption(image, 160, y, t.stairs_hint, GOLD, 304);
    return labels_file(image);
}

// ---------------------------------------------------------------- lamp room

namespace {

// One frame of the lamp turning; k runs from 0 to FRAMES − 1.
TrueImage lamp_frame(int k) {
    using namespace lamp_layout;
    // Scale 2 keeps the eight frames cheaper to render.
    Canvas c(320, 200, 2);
    fill_rect(c, 0, 0, 320, HORIZON,
              paint_vertical({{0, hex(0x06081C)}, {HORIZON, hex(0x222A52)}}));
    draw_stars(c, 61, 0, 0, 320, 90, 110, 100);
    // The last argument grows with k, so the water differs from frame to frame.
    draw_sea(c, 62, HORIZON, 200, hex(0x1C2448), hex(0x04060E), -100, hex(0), k * 0.7);
    // The ship is lit only in frames LIT_FIRST to LIT_LAST inclusive.
    const bool lit = k >= LIT_FIRST && k <= LIT_LAST;
    // `light` is either 1 or 0, so the ship switches on and off with no fade.
    draw_ship(c, SHIP, 0.9, lit ? 1.0 : 0.0, hex(0x0A0C1A));
    // Where the beam points in each frame of the turn (the glare frame points at the viewer).
    const Pt targets[FRAMES] = {{70, 104},  {160, 104}, {258, 100}, {340, 116},
                                {300, 230}, {160, 260}, {20, 230},  {-20, 116}};
    // Beams across the sea are narrow; those aimed at the viewer from below the canvas widen to
    // 0.5 at frame 5. Both arrays are indexed by k, so k must stay below FRAMES.
    const double widths[FRAMES] = {0.05, 0.04, 0.06, 0.11, 0.2, 0.5, 0.2, 0.11};
    // In the glare frame the beam is replaced by a large glow over the whole canvas.
    if (k == GLARE_FRAME) {
        fill_all(c, paint_glow(LAMP, 240, hex(0xFFE8B8), 0.7, 1.6));
    } else {
        // The beam from the lamp towards this frame's target.
        draw_beam(c, LAMP, targets[k], widths[k], hex(0xFFF0C0), 0.75);
    }
    // The window: mullions, sill and a faint reflection on the glass.
    for (int i = 0; i <= 5; ++i)
        fill_rect(c, i * 64 - 3, 0, i * 64 + 3, 170, paint_solid(hex(0x100C14)));
    // Six mullions at x 0, 64, …, 320; the two end ones are half off the canvas. This is the
    // transom across them.
    fill_rect(c, 0, 36, 320, 40, paint_solid(hex(0x100C14)));
    // Faint diagonal strokes on each pane are the glass reflections.
    for (int i = 0; i < 5; ++i)
        stroke_line(c, {i * 64 + 14.0, 44}, {i * 64 + 34.0, 12}, 1.5,
                    paint_solid(hex(0x8090C0), 0.08));
    // The sill and then the floor.
    fill_rect(c, 0, 160, 320, 170, paint_vertical({{160, hex(0x3A3440)}, {170, hex(0x1A161E)}}));
    fill_rect(c, 0, 170, 320, 200, paint_vertical({{170, hex(0x2A1E1A)}, {200, hex(0x120C0A)}}));
    // The hatch down to the stairs.
    const Outline h = hatch();
    fill_polygon(c, h, paint_solid(hex(0x3A2A1E)));
    // The modulo closes the hatch outline.
    for (size_t i = 0; i < h.size(); ++i)
        stroke_line(c, h[i], h[(i + 1) % h.size()], 1.0, paint_solid(hex(0x120C0A)));
    // A ring and its hole on the hatch.
    fill_ellipse(c, {40, 184}, 4, 2.5, paint_solid(hex(0x8A7040)));
    fill_ellipse(c, {40, 184}, 2.6, 1.4, paint_solid(hex(0x3A2A1E)));
    // The lens: brass frame, prism rings and the flame.
    fill_rect(c, 150, 160, 170, 200, paint_solid(hex(0x4A3A24)));
    // The brass frame of the lens.
    fill_ellipse(c, LAMP, 26, 30, paint_solid(hex(0x6A5430)));
    // Five rings, radius 24 down to 6, each lighter than the last, all 1.15 times taller than
    // wide.
    for (int ring = 0; ring < 5; ++ring) {
        const double r = 24 - ring * 4.5;
        // A darker translucent ring inside each gives the prism edges.
        fill_ellipse(c, LAMP, r, r * 1.15,
                     paint_solid(colour_mix(hex(0xB0A070), hex(0xFFF4D0), ring / 5.0), 0.55));
        fill_ellipse(c, LAMP, r - 1.2, (r - 1.2) * 1.15, paint_solid(hex(0x8A7A50), 0.35));
    }
    // The flame's glow over the whole canvas, drawn last.
    fill_all(c, paint_glow(LAMP, 34, hex(0xFFF0B0), 1.2, 1.6));
    return canvas_resolve(c);
}

}  // namespace

// Renders every frame and writes them as a looping animation.
Bytes lamp_animation() {
    std::vector<TrueImage> frames;
    for (int k = 0; k < lamp_layout::FRAMES; ++k)
        frames.push_back(lamp_frame(k));
    // The glare frame also gets a flash of 0.3 towards a warm white.
    AnimFlash glare;
    glare.frame = lamp_layout::GLARE_FRAME;
    glare.amount = 0.3;
    glare.towards = hex(0xFFE8A8);
    // Frame list and flash list go to the looping writer.
    return looping_anim_file(frames, 5, 4.0, {glare}, 10);
}

Bytes lamp_labels(Lang lang) {
    IndexedImage image(320, 200);
    caption(image, 160, 3, texts(lang).lamp, GOLD, 304);
    return labels_file(image);
}

// ---------------------------------------------------------------- rescue

Bytes rescue_picture() {
    // Night sea with the ship caught in the beam.
    Canvas c(320, 200, 3);
    const double horizon = 104;
    fill_rect(c, 0, 0, 320, horizon,
              paint_vertical({{0, hex(0x0E1030)}, {60, hex(0x30306A)}, {horizon, hex(0x7A5A8A)}}));
    draw_stars(c, 71, 0, 0, 320, 70, 90, 80);
    draw_sea(c, 72, horizon, 200, hex(0x3A3A6A), hex(0x080A1A), 180, hex(0xFFE8B0));
    // The lighthouse far away on the left, its beam on the ship.
    fill_polygon(c, {{0, horizon + 1}, {0, 90}, {20, 86}, {44, 92}, {60, horizon + 1}},
                 paint_solid(hex(0x141024)));
    LighthouseLook look;
    look.wall = hex(0x9A8A9A);
    look.stripe = hex(0x6A2A3A);
    look.shade = hex(0x141024);
    look.lamp_glow = 1;
    // A small lighthouse on the far headland.
    draw_lighthouse(c, 26, 88, 62, 8, 5, look);
    // The beam from its lamp at (26, 56) to the ship.
    draw_beam(c, {26, 56}, {200, 118}, 0.09, hex(0xFFF0C0), 0.6);
    // The ship at 2.6 scale, fully lit.
    draw_ship(c, {196, 128}, 2.6, 1.0, hex(0x0A0C1A));
    // The ship's wake.
    for (int i = 0; i < 12; ++i)
        stroke_line(c, {150.0 - i * 8, 142.0 + i * 1.5}, {156.0 - i * 8, 142.5 + i * 1.5}, 0.8,
                    paint_solid(hex(0xE0E8FF), 0.5 - i * 0.035));
    // The wake: 12 short strokes trail left and down from the stern, their opacity falling by
    // 0.035 each, from 0.5 to 0.115.
    return indexed_file(canvas_resolve(c), 5, 5.0);
}

// The empty hint leaves a single caption.
Bytes rescue_labels(Lang lang) {
    return bottom_caption(texts(lang).rescue, "");
}

// ---------------------------------------------------------------- ending

Bytes ending_picture() {
    // Dawn: the same island, lighthouse and ship in warm light.
    Canvas c(320, 200, 3);
    const double horizon = 122;
    fill_rect(c, 0, 0, 320, horizon,
              paint_vertical({{0, hex(0x2A3A7A)},
                              {50, hex(0x8A7AB0)},
                              {92, hex(0xF0A8A0)},
                              {horizon, hex(0xFFD890)}}));
    // The sun is 4 below the horizon; the sea drawn later covers its lower part.
    const Pt sun{160, horizon + 4};
    fill_rect(c, 0, 0, 320, horizon, paint_glow(sun, 160, hex(0xFFC070), 0.55, 1.8));
    draw_clouds(c, 81, 70, 112, 12, hex(0xFFC8A0), 0.45);
    fill_ellipse(c, sun, 20, 20, paint_solid(hex(0xFFF0C0)));
    // The sea's highlight column follows the sun.
    draw_sea(c, 82, horizon, 200, hex(0xC8889A), hex(0x2A3060), sun.x, hex(0xFFF0C0));
    // The island with its lighthouse on the left, the ship at anchor on the right.
    fill_polygon(c, {{0, horizon + 1}, {0, 100}, {30, 94}, {60, 98}, {84, horizon + 1}},
                 paint_solid(hex(0x4A3050)));
    LighthouseLook look;
    look.wall = hex(0xF0E0E0);
    look.stripe = hex(0xB84050);
    look.shade = hex(0x4A3050);
    // The lamp's glow is lower than in the night scenes.
    look.lamp_glow = 0.4;
    draw_lighthouse(c, 36, 97, 56, 12, 7, look);
    // The ship is mostly lit at 0.7.
    draw_ship(c, {262, 122}, 1.3, 0.7, hex(0x4A3050));
    draw_gull(c, {110, 60}, 3.5, hex(0x4A3050));
    draw_gull(c, {124, 54}, 2.5, hex(0x4A3050));
    draw_gull(c, {200, 40}, 3.0, hex(0x4A3050));
    return indexed_file(canvas_resolve(c), 8, 3.0);
}

// "The end" large at the top and the credits lower down.
Bytes ending_labels(Lang lang) {
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    // Scaled 3 across and 4 down.
    label_centred(image, 160, 14, t.the_end, GOLD, 3, 4);
    // Credits start at row 152.
    int y = 152;
    for (const std::string& line : t.credits) {
        if (!line.empty()) label_centred(image, 160, y, line, INK);
        // An empty credit line is not drawn and adds only 4 rows: "A", "", "B" put A at 152 and B
        // at 166.
        y += line.empty() ? 4 : 10;
    }
    return labels_file(image);
}

// ---------------------------------------------------------------- boat ride

namespace {

// Frame k of a loop of `frames`; every motion follows `phase`, so frame `frames` would equal frame
// 0 and the loop joins without a jump.
TrueImage boat_frame(int k, int frames) {
    Canvas c(320, 200, 2);
    const double horizon = 96;
    // Phase goes from 0 towards 2π.
    const double phase = 2 * PI * k / frames;
    fill_rect(c, 0, 0, 320, horizon,
              paint_vertical({{0, hex(0x1C1A48)}, {60, hex(0x7A4C7C)}, {horizon, hex(0xE89A80)}}));
    // The clouds use a fixed seed and do not move.
    draw_clouds(c, 91, 30, 80, 7, hex(0xF0A090), 0.3);
    // The cliffs with the cave mouth ahead.
    fill_polygon(
        c,
        {{200, horizon + 2},
         {214, 52},
         {240, 40},
         {270, 46},
         {300, 36},
         {320, 42},
         {320, horizon + 2}},
        textured(paint_vertical({{36, hex(0x4A3450)}, {horizon, hex(0x1E1428)}}), 0.25, 92, 0.4));
    // The dark cave mouth in the cliff.
    fill_ellipse(c, {262, horizon - 2}, 16, 20, paint_solid(hex(0x0A0610)));
    // The sea's last argument grows with k.
    draw_sea(c, 93, horizon, 200, hex(0x8A5A7C), hex(0x141A38), 90, hex(0xFFC890), k * 0.6);
    // Rolling swells.
    for (int band = 0; band < 6; ++band) {
        // Six bands, 17 rows apart from 10 below the horizon.
        const double y0 = horizon + 10 + band * 17;
        Outline swell;
        // Amplitude (2 + band) · 0.6, from 1.2 to 4.2, so nearer swells rise higher; each band is
        // offset 1.3 in phase.
        for (int x = 0; x <= 320; x += 6)
            swell.push_back({static_cast<double>(x),
                             y0 + (2 + band) * 0.6 * std::sin(x * 0.035 + phase + band * 1.3)});
        // Two points 6 below the line close each band.
        swell.push_back({320, y0 + 6});
        swell.push_back({0, y0 + 6});
        fill_polygon(c, swell, paint_solid(hex(0x0E1430), 0.35));
        // Stopping three from the end strokes every crest segment and skips the two edges to the
        // closing points.
        for (size_t i = 0; i + 3 < swell.size(); ++i)
            stroke_line(c, swell[i], swell[i + 1], 0.7, paint_solid(hex(0xF0C8C0), 0.3));
    }
    // The boat bobbing, the keeper rowing.
    const double bob = 1.6 * std::sin(phase);
    // Bob and oar sweep follow the sine and tilt the cosine, a quarter turn apart, so the bow dips
    // between the boat's highest and lowest points.
    const double tilt = 0.03 * std::cos(phase);
    const Pt at{130, 150 + bob};
    constexpr double K = 1.7;  // the boat's size
    // Tilt shears y by x: at x = 36 and tilt 0.03 the point rises by 1.08 before scaling by K.
    auto P = [&](double x, double y) { return Pt{at.x + K * x, at.y + K * (y + x * tilt)}; };
    fill_polygon(c, {P(-34, 0), P(36, -2), P(28, 12), P(-26, 12)},
                 paint_vertical({{at.y - 2 * K, hex(0x8A5434)}, {at.y + 12 * K, hex(0x3A2016)}}));
    stroke_line(c, P(-34, 0), P(36, -2), 1.2, paint_solid(hex(0xE0A070)));
    // The keeper: body, head, cap.
    fill_polygon(c, {P(-4, 0), P(6, 0), P(4, -16), P(-2, -16)}, paint_solid(hex(0x2A3A5A)));
    // The head, then a cap above it.
    fill_ellipse(c, P(1, -20), 4 * K, 4.2 * K, paint_solid(hex(0xE0A888)));
    // The cap.
    fill_polygon(c, {P(-4, -21), P(6, -21), P(4, -25), P(-2, -25)}, paint_solid(hex(0x1A1A2A)));
    // Oars sweep back and forth.
    const double sweep = std::sin(phase);
    // The grip swings 6 units either way with the sine.
    const Pt grip = P(1 + 6 * sweep, -9);
    // The blade moves opposite to the grip and dips with the cosine.
    const Pt blade{at.x - K * (30 + 18 * sweep), at.y + K * (14 + 3 * std::cos(phase))};
    stroke_line(c, grip, blade, 2.0, paint_solid(hex(0x6A4A30)));
    fill_ellipse(c, blade, 6, 2.2, paint_solid(hex(0x6A4A30)));
    // A splash shows while the blade is low, cos > 0.3: with 8 frames, in frames 7, 0 and 1.
    if (std::cos(phase) > 0.3)
        fill_ellipse(c, {blade.x, blade.y + 2.5}, 9, 1.8, paint_solid(hex(0xF0F0FF), 0.6));
    return canvas_resolve(c);
}

}  // namespace

// Eight frames of the boat rowing towards the cave.
Bytes boat_animation() {
    constexpr int FRAMES = 8;
    std::vector<TrueImage> frames;
    for (int k = 0; k < FRAMES; ++k)
        frames.push_back(boat_frame(k, FRAMES));
    // Written as a looping animation with no flashes.
    return looping_anim_file(frames, 4, 8.0, {}, 12);
}

// ---------------------------------------------------------------- cave

Bytes cave_picture() {
    using namespace cave_layout;
    // The cave inside, the sea mouth beyond and two crystal clusters.
    Canvas c(320, 200, 3);
    // Rock all round, lit later by the crystals and the mouth.
    fill_all(
        c,
        textured(paint_vertical({{0, hex(0x242034)}, {120, hex(0x18141E)}, {200, hex(0x0C0A10)}}),
                 0.45, 101, 0.12));
    // The mouth: the sea and the evening sky outside.
    fill_polygon(
        c, mouth(),
        paint_vertical(
            {{56, hex(0xD07C78)}, {86, hex(0xF4B07A)}, {87, hex(0x6A4A6A)}, {116, hex(0x1E2244)}}));
    // Glints on the water in the mouth.
    for (int i = 0; i < 6; ++i)
        stroke_line(c, {170.0 + i * 9, 92.0 + i * 3}, {178.0 + i * 9, 92.0 + i * 3}, 0.6,
                    paint_solid(hex(0xFFD8A0), 0.7));
    // The mouth's warm light spreads over the whole canvas.
    fill_all(c, paint_glow({196, 86}, 120, hex(0xF0906A), 0.35, 2.2));
    // The pool in front, catching the light.
    fill_ellipse(c, {180, 176}, 150, 26,
                 paint_vertical({{150, hex(0x2A2E4A)}, {200, hex(0x0A0C18)}}));
    // Warm reflections on the pool.
    for (int i = 0; i < 10; ++i)
        stroke_line(c, {170.0 + (i % 3) * 12, 156.0 + i * 3}, {186.0 + (i % 3) * 12, 156.0 + i * 3},
                    0.6, paint_solid(hex(0xF0A07A), 0.35));
    // The tunnel on the left, its edge caught by the crystals' light.
    fill_polygon(c, transform_points(tunnel(), 1.0, 1.0, 3, -3), paint_solid(hex(0x3A5A70), 0.5));
    // The tunnel is drawn over a lit copy shifted 3 right and 3 up, leaving a rim on that side.
    fill_polygon(c, tunnel(), paint_solid(hex(0x040306)));
    // The cave's walls close in around the light: darker towards the edges.
    fill_all(c, [](double x, double y, Colour under) {
        // Distance from (180, 96), scaled 190 across and 120 down.
        const double dx = (x - 180) / 190, dy = (y - 96) / 120;
        // The factor 1.25 − 0.9 d² is clamped to 0.25..1: at the centre it is 1, at the top-left
        // corner 0.25. Everything drawn before is darkened; the crystals and music box come after
        // and stay bright.
        return colour_scale(under, std::clamp(1.25 - 0.9 * (dx * dx + dy * dy), 0.25, 1.0));
    });
    // Crystals: clusters of prisms growing out of the rock, each with a lit and a shaded face.
    auto crystals = [&](const Outline& area, Colour colour, uint64_t seed, double lean) {
        // The cluster centre is the mean of the area's points.
        Pt centre{0, 0};
        for (const Pt& p : area) {
            // Each point is divided by the count as it is added.
            centre.x += p.x / area.size();
            centre.y += p.y / area.size();
        }
        // The cluster's glow is painted before the prisms so they sit on it.
        fill_all(c, paint_glow(centre, 95, colour, 0.75, 2.2));
        Prng rng(seed);
        // The prisms grow from a root 22 below the centre.
        const Pt root{centre.x, centre.y + 22};
        for (int i = 0; i < 9; ++i) {
            // Angles are straight up plus the lean plus up to 0.75 either way through symmetric().
            const double a = -PI / 2 + lean + rng.symmetric() * 0.75;
            const double len = 16 + rng.unit() * 24;
            const double w = 3.5 + rng.unit() * 3;
            // Each base is spread 14 across and 5 down around the root.
            const Pt base{root.x + rng.symmetric() * 14, root.y + rng.symmetric() * 5};
            const Pt dir{std::cos(a), std::sin(a)};
            // n is the half-width vector at right angles to the prism.
            const Pt n{-dir.y * w / 2, dir.x * w / 2};
            // The shoulder, where the faces turn into the tip, is at 78% of the length.
            const Pt shoulder{base.x + dir.x * len * 0.78, base.y + dir.y * len * 0.78};
            const Pt tip{base.x + dir.x * len, base.y + dir.y * len};
            // The lit face is on the −n side: base, shoulder, tip, then back down the middle line.
            const Outline lit = {{base.x - n.x, base.y - n.y},
                                 {shoulder.x - n.x, shoulder.y - n.y},
                                 tip,
                                 shoulder,
                                 base};
            // The shaded face mirrors it on the +n side, sharing the middle line.
            const Outline shaded = {base,
                                    shoulder,
                                    tip,
                                    {shoulder.x + n.x, shoulder.y + n.y},
                                    {base.x + n.x, base.y + n.y}};
            // The lit face is mixed 45% towards white, the shaded face scaled to 55%.
            fill_polygon(c, lit, paint_solid(colour_mix(colour, hex(0xFFFFFF), 0.45)));
            fill_polygon(c, shaded, paint_solid(colour_scale(colour, 0.55)));
            // A white line along the middle edge.
            stroke_line(c, base, tip, 0.5, paint_solid(hex(0xFFFFFF), 0.7));
        }
        // A small bright glow at the root, drawn last.
        fill_all(c, paint_glow(root, 18, colour_mix(colour, hex(0xFFFFFF), 0.5), 0.5, 2.0));
    };
    // Left cluster cyan, leaning +0.35 radians to the right.
    crystals(crystals_left(), hex(0x40D8F0), 102, 0.35);
    // Right cluster violet, leaning left; each has its own seed.
    crystals(crystals_right(), hex(0xB070F0), 103, -0.35);
    // The music box on its rock, its lid open on the brass cylinder.
    fill_polygon(c, {{96, 152}, {104, 142}, {146, 142}, {156, 152}, {152, 162}, {100, 162}},
                 textured(paint_solid(hex(0x4A3E50)), 0.3, 104, 0.3));
    // The open lid, then the box below it.
    fill_polygon(c, {{110, 130}, {140, 130}, {137, 116}, {113, 116}},
                 paint_vertical({{116, hex(0x5A2C14)}, {130, hex(0x8A4A24)}}));
    stroke_line(c, {113, 116}, {137, 116}, 0.8, paint_solid(hex(0xE8C070)));
    // The box body.
    fill_rect(c, 108, 134, 142, 150, paint_vertical({{134, hex(0xA86234)}, {150, hex(0x4A2410)}}));
    // A dark slot across the top of the body.
    fill_rect(c, 108, 130, 142, 134, paint_solid(hex(0x2A140A)));
    // The brass cylinder in the slot.
    fill_rect(c, 112, 130.5, 138, 133,
              paint_vertical({{130.5, hex(0xF8E0A0)}, {133, hex(0x9A7A30)}}));
    // Pins every 2.5 units along it.
    for (double x = 113; x < 138; x += 2.5)
        fill_rect(c, x, 130.5, x + 0.6, 133, paint_solid(hex(0x6A5020), 0.8));
    stroke_line(c, {108, 134}, {142, 134}, 0.8, paint_solid(hex(0xE8C070)));
    stroke_line(c, {108, 149.5}, {142, 149.5}, 0.8, paint_solid(hex(0xE8C070)));
    fill_ellipse(c, {125, 142}, 2.2, 2.2, paint_solid(hex(0xE8C070)));
    // The crank arm and its knob.
    stroke_line(c, {142, 141}, {149, 137}, 0.9, paint_solid(hex(0xC8A050)));
    fill_ellipse(c, {149.5, 136.5}, 1.4, 1.4, paint_solid(hex(0xC8A050)));
    // A faint warm glow from the box.
    fill_all(c, paint_glow({125, 140}, 30, hex(0xF0A060), 0.2, 2.0));
    // Written through half_brite_file.
    return half_brite_file(canvas_resolve(c));
}

// Caption at the top and its hint below.
Bytes cave_labels(Lang lang) {
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    int y = caption(image, 160, 3, t.cave, INK, 304);
    caption(image, 160, y, t.cave_hint, GOLD, 304);
    return labels_file(image);
}

// ---------------------------------------------------------------- storm

namespace {

// One frame of the storm; the bolt is drawn only in `bolt_frame`.
TrueImage storm_frame(int k, int frames, int bolt_frame) {
    Canvas c(320, 200, 2);
    const double horizon = 112;
    // Phase goes from 0 towards 2π.
    const double phase = 2 * PI * k / frames;
    // Textured sky at low frequency, 0.05, and strong amount, 0.5, for heavy cloud.
    fill_all(c, textured(paint_vertical({{0, hex(0x101420)}, {horizon, hex(0x2A3040)}}), 0.5, 111,
                         0.05));
    // Six dark cloud bands that move 3 units right each frame.
    for (int i = 0; i < 6; ++i) {
        // fmod over 380 minus 30 keeps x between −30 and 350, just beyond both edges.
        const double x = std::fmod(i * 70 + k * 3.0, 380) - 30;
        fill_ellipse(c, {x, 20.0 + i * 9}, 60, 12, paint_solid(hex(0x0A0C14), 0.5));
    }
    // The sea's last argument grows with k.
    draw_sea(c, 112, horizon, 200, hex(0x2A3444), hex(0x06080E), -100, hex(0), k * 1.3);
    // Big swells and their foam.
    for (int band = 0; band < 5; ++band) {
        // Five bands, 19 rows apart.
        const double y0 = horizon + 8 + band * 19;
        Outline swell;
        // Amplitude 3 + band; odd bands travel with the phase and even bands against it.
        for (int x = 0; x <= 320; x += 5)
            swell.push_back(
                {static_cast<double>(x),
                 y0 + (3 + band) * std::sin(x * 0.03 + phase * (band % 2 ? 1 : -1) + band)});
        // Closing points 10 below.
        swell.push_back({320, y0 + 10});
        swell.push_back({0, y0 + 10});
        fill_polygon(c, swell, paint_solid(hex(0x0A0E18), 0.5));
        // As with the boat's swells, only the crest segments are stroked.
        for (size_t i = 0; i + 3 < swell.size(); ++i)
            stroke_line(c, swell[i], swell[i + 1], 0.9, paint_solid(hex(0xC8D0E0), 0.3));
    }
    // The dark lighthouse on its rock.
    fill_polygon(c, {{230, 140}, {244, 118}, {270, 110}, {298, 120}, {316, 140}},
                 paint_solid(hex(0x0A0A12)));
    LighthouseLook look;
    look.wall = hex(0x6A6A78);
    look.stripe = hex(0x3A2A34);
    look.shade = hex(0x0E0E16);
    // The dark lighthouse; no glow is set.
    draw_lighthouse(c, 272, 116, 62, 16, 10, look);
    // Rain.
    Prng rng(113 + static_cast<uint64_t>(k));
    // The rain is reseeded with 113 + k, so each frame has different streaks that are the same on
    // every render.
    for (int i = 0; i < 170; ++i) {
        // x from −10 to 330, so streaks enter across the whole width.
        const double x = rng.unit() * 340 - 10;
        const double y = rng.unit() * 200;
        stroke_line(c, {x, y}, {x - 3, y + 9}, 0.5, paint_solid(hex(0xA0A8C0), 0.35));
    }
    // The bolt is drawn only in the bolt frame.
    if (k == bolt_frame) {
        Pt p{120, 0};
        // A fixed seed gives the same bolt shape every time.
        Prng bolt(114);
        // The zigzag steps down until it reaches the horizon; the last segment may end below it.
        while (p.y < horizon) {
            // Each step moves up to 10 either way and down 8 plus up to 8 times unit().
            const Pt q{p.x + bolt.symmetric() * 10, p.y + 8 + bolt.unit() * 8};
            stroke_line(c, p, q, 1.6, paint_solid(hex(0xF0F4FF)));
            fill_all(c, paint_glow(q, 14, hex(0x8090FF), 0.15, 2));
            p = q;
        }
    }
    return canvas_resolve(c);
}

}  // namespace

// Eight frames with the bolt in frame 3.
Bytes storm_animation() {
    constexpr int FRAMES = 8;
    constexpr int BOLT = 3;
    std::vector<TrueImage> frames;
    for (int k = 0; k < FRAMES; ++k)
        frames.push_back(storm_frame(k, FRAMES, BOLT));
    // A strong flash in the bolt frame.
    AnimFlash flash;
    flash.frame = BOLT;
    flash.amount = 0.55;
    flash.towards = hex(0xE8ECFF);
    // A dimmer second flicker two frames later, after a frame with no flash.
    AnimFlash after;  // a dimmer second flicker
    after.frame = BOLT + 2;
    after.amount = 0.25;
    after.towards = hex(0xE8ECFF);
    // Written with both flashes.
    return looping_anim_file(frames, 4, 6.0, {flash, after}, 6);
}

// ---------------------------------------------------------------- farewell

Bytes farewell_picture() {
    // Night with the moon and the lighthouse's beam.
    Canvas c(320, 200, 3);
    const double horizon = 128;
    fill_rect(c, 0, 0, 320, horizon,
              paint_vertical({{0, hex(0x05061A)}, {horizon, hex(0x1C2250)}}));
    draw_stars(c, 121, 0, 0, 320, 110, 220, 130);
    const Pt moon{244, 46};
    // The moon's glow over the sky only.
    fill_rect(c, 0, 0, 320, horizon, paint_glow(moon, 90, hex(0x8090D0), 0.35, 2.0));
    fill_ellipse(c, moon, 17, 17, paint_solid(hex(0xF0ECD8)));
    // Two grey patches on the moon.
    fill_ellipse(c, {moon.x + 6, moon.y - 3}, 4, 3, paint_solid(hex(0xC8C4B0), 0.6));
    fill_ellipse(c, {moon.x - 5, moon.y + 6}, 3, 2.5, paint_solid(hex(0xC8C4B0), 0.6));
    // The sea's highlight column follows the moon.
    draw_sea(c, 122, horizon, 200, hex(0x2A3468), hex(0x04061A), moon.x, hex(0xE8E8FF));
    // The island.
    fill_polygon(c, {{0, horizon + 1}, {0, 110}, {26, 104}, {56, 106}, {90, horizon + 1}},
                 paint_solid(hex(0x0A0A16)));
    LighthouseLook look;
    look.wall = hex(0x8A8AA8);
    look.stripe = hex(0x5A2A44);
    look.shade = hex(0x0A0A16);
    look.lamp_glow = 1;
    draw_lighthouse(c, 40, 106, 56, 14, 9, look);
    // The beam runs from the lamp off the right edge.
    draw_beam(c, {40, 42}, {330, 60}, 0.06, hex(0xFFE8B0), 0.5);
    return indexed_file(canvas_resolve(c), 5, 5.0);
}

// Large farewell line with the hint below.
Bytes farewell_labels(Lang lang) {
    const Texts& t = texts(lang);
    IndexedImage image(320, 200);
    // Drawn 2 × 2.
    label_centred(image, 160, 140, t.farewell, GOLD, 2, 2);
    label_centred(image, 160, 166, t.farewell_hint, INK);
    return labels_file(image);
}

// ---------------------------------------------------------------- language page

Bytes language_picture(Lang lang) {
    // The language page: parchment on a dark ground with heading, body, command and hints.
    const Texts& t = texts(lang);
    Canvas c(320, 200, 2);
    // The dark ground.
    fill_all(c, paint_solid(hex(0x1A1428)));
    // Parchment inside a 16-pixel margin.
    fill_rect(
        c, 16, 12, 304, 188,
        textured(paint_vertical({{12, hex(0xF0E2C0)}, {188, hex(0xD8C49A)}}), 0.12, 131, 0.2));
    // Two borders at insets 20 and 23; each is four lines, top at inset − 4 and bottom at 196 −
    // inset. The outer is 1.2 thick, the inner 0.5.
    for (double inset : {20.0, 23.0})
        for (const auto& [a, b] : {std::pair<Pt, Pt>{{inset, inset - 4}, {320 - inset, inset - 4}},
                                   {{inset, 196 - inset}, {320 - inset, 196 - inset}},
                                   {{inset, inset - 4}, {inset, 196 - inset}},
                                   {{320 - inset, inset - 4}, {320 - inset, 196 - inset}}})
            stroke_line(c, a, b, inset == 20.0 ? 1.2 : 0.5, paint_solid(hex(0x7A4A2A)));
    const Paint ink = paint_solid(hex(0x2A1A14));
    // Heading centred at 2 × 2.
    draw_text(c, 160 - text_width(t.language_heading, 2) / 2, 26, t.language_heading, 2, 2,
              paint_solid(hex(0x7A2A1A)));
    // Body text starts at row 52.
    double y = 52;
    // Body wrapped to 256 from x 32, 11 rows per line.
    for (const std::string& line : font_wrap(t.language_body, 256)) {
        draw_text(c, 32, y, line, 1, 1, ink);
        y += 11;
    }
    // 8 rows gap before the command.
    y += 8;
    // The command box's width follows the command's width.
    const double w = text_width(t.language_command, 1);
    // A dark box 8 wider on each side, from 5 above to 12 below the text row.
    fill_rect(c, 160 - w / 2 - 8, y - 5, 160 + w / 2 + 8, y + 12, paint_solid(hex(0x1A1428)));
    draw_text(c, 160 - w / 2, y, t.language_command, 1, 1, paint_solid(hex(0xF3C24E)));
    // The hint starts 22 rows below the command.
    y += 22;
    draw_text(c, 160 - text_width(t.language_hint, 1) / 2, y, t.language_hint, 1, 1, ink);
    // The back hint is fixed at row 168.
    draw_text(c, 160 - text_width(t.back_hint, 1) / 2, 168, t.back_hint, 1, 1,
              paint_solid(hex(0x7A4A2A)));
    return indexed_file(canvas_resolve(c), 4, 0.0);
}

// ---------------------------------------------------------------- letter

Bytes letter_picture(Lang lang) {
    // The letter on a 400-row page.
    const Texts& t = texts(lang);
    // 400 rows: every row of the picture is one row on the screen.
    Canvas c(320, 400, 2);
    // Dark ground behind the paper.
    fill_all(c, paint_solid(hex(0x0E1020)));
    // The paper, slightly askew.
    const Outline paper = {{26, 14}, {296, 8}, {302, 390}, {20, 394}};
    // A shadow copy 4 right and 6 down is drawn first.
    fill_polygon(c, transform_points(paper, 1, 1, 4, 6), paint_solid(hex(0x000000), 0.5));
    fill_polygon(
        c, paper,
        textured(paint_vertical({{8, hex(0xEEDDB8)}, {394, hex(0xD2B88A)}}), 0.18, 141, 0.12));
    // Creases and a water stain.
    stroke_line(c, {23, 200}, {299, 196}, 0.6, paint_solid(hex(0x9A8060), 0.5));
    stroke_line(c, {160, 11}, {161, 392}, 0.6, paint_solid(hex(0x9A8060), 0.4));
    // A faint water stain.
    fill_ellipse(c, {250, 330}, 30, 40, paint_solid(hex(0xA08050), 0.12));
    const Paint ink = paint_solid(hex(0x2A1C3A));
    // The heading starts at row 36.
    double y = 36;
    // Text at 1 × 2, so it keeps its proportions on the 400-row page.
    draw_text(c, 40, y, t.letter_heading, 1, 2, ink);
    y += 30;
    // Body wrapped to 240, 22 rows per line.
    for (const std::string& line : font_wrap(t.letter_body, 240)) {
        draw_text(c, 40, y, line, 1, 2, ink);
        y += 22;
    }
    y += 14;
    // The signature is right-aligned to x 280.
    draw_text(c, 280 - text_width(t.letter_signature, 1), y, t.letter_signature, 1, 2, ink);
    // A little sketch of the lighthouse.
    LighthouseLook look;
    look.wall = hex(0xE6D6B0);
    look.stripe = hex(0x8A3A2A);
    look.shade = hex(0x4A3A2A);
    // A small lighthouse sketch near the foot of the page.
    draw_lighthouse(c, 70, 356, 276, 22, 13, look);
    stroke_line(c, {40, 356}, {110, 356}, 1.0, paint_solid(hex(0x4A3A2A)));
    // The back hint at row 372.
    draw_text(c, 160 - text_width(t.back_hint, 1) / 2, 372, t.back_hint, 1, 2,
              paint_solid(hex(0x7A4A2A)));
    return indexed_file(canvas_resolve(c), 4, 3.0, 0x4);
}

// ---------------------------------------------------------------- logbook

Bytes logbook_picture(Lang lang) {
    // The logbook spread across two pages.
    const Texts& t = texts(lang);
    // 640 × 400: hires and interlaced; text is drawn two pixels wide and two rows high.
    Canvas c(640, 400, 2);
    // Leather ground with strong, large grain.
    fill_all(c, textured(paint_solid(hex(0x3A2418)), 0.3, 151, 0.05));
    // The cover, then two pages inside it.
    fill_polygon(c, {{30, 24}, {610, 24}, {616, 384}, {24, 384}}, paint_solid(hex(0x5A1A1A)));
    // One paint serves both pages.
    const Paint page =
        textured(paint_vertical({{30, hex(0xF2E6C8)}, {380, hex(0xDCC8A0)}}), 0.1, 152, 0.1);
    // The left page, then the right.
    fill_polygon(c, {{40, 32}, {318, 36}, {318, 376}, {36, 374}}, page);
    fill_polygon(c, {{322, 36}, {600, 32}, {604, 374}, {322, 376}}, page);
    // The spine: darkened to 55% at x 320, back to full at 300 and 340.
    fill_rect(c, 300, 36, 340, 376, [](double x, double, Colour under) {
        // d is the distance from the spine over 20.
        const double d = std::fabs(x - 320) / 20;
        return colour_scale(under, 0.55 + 0.45 * d);
    });
    // Rules every 20 rows, each 15 below a text row; text lines are 20 apart, so they sit on the
    // rules.
    for (double y = 78; y < 364; y += 20) {
        // The left page's rule, then the right page's.
        stroke_line(c, {56, y + 15}, {302, y + 15}, 0.8, paint_solid(hex(0x8AA0C0), 0.45));
        stroke_line(c, {338, y + 15}, {586, y + 15}, 0.8, paint_solid(hex(0x8AA0C0), 0.45));
    }
    const Paint ink = paint_solid(hex(0x1E2448));
    // Heading at 2 × 3, centred on x 180 over the left page.
    draw_text(c, 180 - text_width(t.logbook_heading, 2) / 2, 44, t.logbook_heading, 2, 3,
              paint_solid(hex(0x6A1A1A)));
    // Entries start at row 78, the first rule's text row.
    double y = 78;
    // Each entry is wrapped on its own.
    for (const std::string& entry : t.logbook_entries) {
        // Wrapped to 120 at scale 1; at double width a line spans about 240, from 58 to about 298
        // on the left page.
        for (const std::string& line : font_wrap(entry, 120)) {
            draw_text(c, 58, y, line, 2, 2, ink);
            y += 20;
        }
        // 4 extra rows between entries.
        y += 4;
    }
    // The right page: an ink drawing of the lamp room and the turning beam.
    LighthouseLook look;
    look.wall = hex(0xE8DCC0);
    look.stripe = hex(0x6A2A2A);
    look.shade = hex(0x1E2448);
    // The lighthouse ink drawing on the right page.
    draw_lighthouse(c, 462, 330, 150, 56, 34, look);
    // Eight rays around (462, 104), from an inner ellipse 70 × 35 to an outer one 120 × 60.
    for (int k = 0; k < 8; ++k) {
        // Angles in steps of π/4.
        const double a = k * PI / 4;
        // x radii are twice the y radii, matching the page's 2:1 pixels.
        stroke_line(c, {462 + 70 * std::cos(a), 104 + 35 * std::sin(a)},
                    {462 + 120 * std::cos(a), 104 + 60 * std::sin(a)}, 1.2,
                    paint_solid(hex(0x1E2448), 0.7));
    }
    // A ground line under the tower.
    stroke_line(c, {360, 330}, {570, 330}, 1.2, ink);
    // The back hint centred under the drawing.
    draw_text(c, 460 - text_width(t.back_hint, 2) / 2, 350, t.back_hint, 2, 2,
              paint_solid(hex(0x6A1A1A)));
    return indexed_file(canvas_resolve(c), 4, 3.0, 0x8004);
}
