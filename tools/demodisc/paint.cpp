/*
 * Provides the drawing helpers the pictures share (stars, sea, lighthouse, beam and text) and the
 * writers that turn finished true-colour images into ILBM or ANIM bytes. Each writer chooses a
 * palette, by median cut or a half-brite base, maps the pixels to it and hands the indices, depth,
 * palette and optional CAMG value to ilbm_file or anim_file. keep_literal runs on every palette a
 * file will hold, and the pixels are always mapped to that final palette. Random detail comes from
 * a Prng built from the caller's seed.
 */
#include "demodisc/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "author/font.h"
#include "author/prng.h"

// Each star uses six draws from rng, in a fixed order: x, y, two for brightness, size and tint.
void draw_stars(Canvas& canvas, uint64_t seed, double x0, double y0, double x1, double y1,
                int count, double fade_y) {
    Prng rng(seed);
    for (int i = 0; i < count; ++i) {
        const double x = x0 + rng.unit() * (x1 - x0);
        const double y = y0 + rng.unit() * (y1 - y0);
        // Brightness fades linearly from full at y0 to zero at fade_y; for example, with y0 0 and
        // fade_y 100, a star at y 25 gets 0.75. The max(1.0, ...) keeps the divisor positive when
        // fade_y is at or above y0.
        const double fade = std::clamp(1.0 - (y - y0) / std::max(1.0, fade_y - y0), 0.0, 1.0);
        const double bright = (0.35 + 0.65 * rng.unit() * rng.unit()) * fade;
        // About one star in ten is larger and also gets a faint horizontal streak at 40%
        // brightness.
        const double size = rng.unit() < 0.1 ? 0.9 : 0.5;
        const Colour tint = colour_mix(hex(0xFFFFFF), hex(0xBFD4FF), rng.unit());
        fill_ellipse(canvas, {x, y}, size, size, paint_solid(tint, bright));
        if (size > 0.6) fill_ellipse(canvas, {x, y}, 2.2, 0.35, paint_solid(tint, bright * 0.4));
    }
}

void draw_sea(Canvas& canvas, uint64_t seed, double horizon, double bottom, Colour near_horizon,
              Colour deep, double glint_x, Colour glint, double phase) {
    fill_rect(canvas, 0, horizon, canvas.width(), bottom,
              paint_vertical({{horizon, near_horizon}, {bottom, deep}}));
    Prng rng(seed);
    const double w = canvas.width();
    // Wave crests: short light streaks, longer and further apart towards the viewer.
    for (double y = horizon + 1.5; y < bottom; y += 1.2 + (y - horizon) * 0.06) {
        const double depth = (y - horizon) / std::max(1.0, bottom - horizon);
        // The number of streaks per row falls from 18 at the horizon to 8 at the bottom.
        const int streaks = static_cast<int>(8 + 10 * (1 - depth));
        for (int i = 0; i < streaks; ++i) {
            const double len = 3 + rng.unit() * (6 + 30 * depth);
            // phase slides alternate streaks left and right, faster nearer the viewer; fmod can
            // return a negative value, which the next line wraps back into [0, w).
            double x = std::fmod(rng.unit() * w + phase * (8 + 20 * depth) * (i % 2 ? 1 : -1), w);
            if (x < 0) x += w;
            const Colour light = colour_mix(near_horizon, hex(0xFFFFFF), 0.25);
            fill_rect(canvas, x, y, x + len, y + 0.5 + depth * 0.7,
                      paint_solid(light, 0.18 + 0.2 * rng.unit()));
            // Each crest gets a darker shadow just below it, in the deep colour at 30%.
            fill_rect(canvas, x + len * 0.3, y + 0.8 + depth, x + len * 1.2, y + 1.3 + depth * 1.4,
                      paint_solid(deep, 0.3));
        }
    }
    // The glint is skipped unless glint_x lies within 50 px of the canvas. Because it draws from
    // the same rng after the crests, changing the crest loop changes the glint pattern.
    if (glint_x > -50 && glint_x < w + 50) {
        for (double y = horizon + 0.5; y < bottom; y += 1.0 + (y - horizon) * 0.035) {
            const double depth = (y - horizon) / std::max(1.0, bottom - horizon);
            // The column spreads from 6 px at the horizon to 46 px at the bottom.
            const double spread = 6 + 40 * depth;
            const int pieces = 2 + static_cast<int>(rng.unit() * 3);
            for (int i = 0; i < pieces; ++i) {
                const double x =
                    glint_x + rng.symmetric() * spread + std::sin(phase * 2.1 + y * 0.7 + i) * 2.5;
                const double len = 2 + rng.unit() * (4 + 14 * depth);
                fill_rect(canvas, x - len / 2, y, x + len / 2, y + 0.6 + depth * 0.6,
                          paint_solid(glint, (0.75 - 0.4 * depth) * (0.5 + 0.5 * rng.unit())));
            }
        }
    }
}

void draw_lighthouse(Canvas& canvas, double cx, double base_y, double top_y, double base_w,
                     double top_w, const LighthouseLook& look) {
    const double h = base_y - top_y;
    // The width is interpolated linearly from top_w/2 at top_y to base_w/2 at base_y; for example,
    // with top_w 6 and base_w 14, halfway down gives 5. base_y must exceed top_y, since h is a
    // divisor.
    auto half_width = [&](double y) { return top_w / 2 + (base_w - top_w) / 2 * (y - top_y) / h; };
    // The tower, shaded from the left (lit) to the right.
    const std::vector<Pt> tower = {{cx - top_w / 2, top_y},
                                   {cx + top_w / 2, top_y},
                                   {cx + base_w / 2, base_y},
                                   {cx - base_w / 2, base_y}};
    auto band_paint = [&](Colour c) {
        // Ignores the colour underneath. u runs from 0 at the tower's left edge to 1 at its right,
        // and light falls from 1 to 0.35 across it.
        return [=](double x, double y, Colour) {
            const double hw = half_width(y);
            const double u = std::clamp((x - (cx - hw)) / (2 * hw), 0.0, 1.0);
            const double light = 1.0 - 0.65 * std::pow(u, 1.4);
            return colour_mix(look.shade, c, light);
        };
    };
    fill_polygon(canvas, tower, band_paint(look.wall));
    // Stripes start at 12%, 42% and 72% of the height and are each 13% tall, so only three fit on
    // the tower.
    for (int i = 0; i < look.stripes; ++i) {
        const double y0 = top_y + h * (0.12 + 0.3 * i);
        const double y1 = y0 + h * 0.13;
        fill_polygon(canvas,
                     {{cx - half_width(y0), y0},
                      {cx + half_width(y0), y0},
                      {cx + half_width(y1), y1},
                      {cx - half_width(y1), y1}},
                     band_paint(look.stripe));
    }
    // Gallery, lamp room, roof.
    const double gw = top_w / 2 + 2.5;
    // The gallery is 3 px tall and reaches 2.5 px past the top on each side, with a lighter rail
    // along its top edge.
    fill_rect(canvas, cx - gw, top_y - 3, cx + gw, top_y, paint_solid(look.shade));
    fill_rect(canvas, cx - gw, top_y - 3.5, cx + gw, top_y - 2.8,
              paint_solid(colour_mix(look.shade, look.wall, 0.5)));
    const double lw = top_w / 2 - 0.5;
    // The lamp room is 0.95 × top_w tall above the gallery, with three mullions at -0.6, 0 and
    // +0.6 of its half-width, under a roof 0.7 × top_w high.
    const double lamp_top = top_y - 3 - top_w * 0.95;
    const Colour glass = colour_mix(look.lamp, hex(0xFFF0B0), look.lamp_glow);
    fill_rect(canvas, cx - lw, lamp_top, cx + lw, top_y - 3, paint_solid(glass));
    for (int i = -1; i <= 1; ++i)
        fill_rect(canvas, cx + i * lw * 0.6 - 0.3, lamp_top, cx + i * lw * 0.6 + 0.3, top_y - 3,
                  paint_solid(look.shade, 0.8));
    fill_polygon(
        canvas,
        {{cx - lw - 1.2, lamp_top}, {cx + lw + 1.2, lamp_top}, {cx, lamp_top - top_w * 0.7}},
        paint_solid(look.shade));
    // The glow is drawn only when lamp_glow is positive; its radius grows from 10 to 26 as
    // lamp_glow goes from 0 to 1, and it is painted over the whole canvas.
    if (look.lamp_glow > 0) {
        fill_all(canvas, paint_glow({cx, (lamp_top + top_y - 3) / 2}, 10 + 16 * look.lamp_glow,
                                    hex(0xFFD890), 0.9 * look.lamp_glow, 2.2));
    }
}

void draw_beam(Canvas& canvas, Pt from, Pt to, double half_angle, Colour colour, double strength) {
    const double len = std::hypot(to.x - from.x, to.y - from.y);
    const double dir = std::atan2(to.y - from.y, to.x - from.x);
    // The wedge reaches 1.6 times the distance to `to`, so the beam carries on past its target.
    const double far = len * 1.6;
    const std::vector<Pt> wedge = {
        from,
        {from.x + far * std::cos(dir - half_angle), from.y + far * std::sin(dir - half_angle)},
        {from.x + far * std::cos(dir + half_angle), from.y + far * std::sin(dir + half_angle)}};
    fill_polygon(canvas, wedge, [=](double x, double y, Colour under) {
        const double dx = x - from.x, dy = y - from.y;
        const double d = std::hypot(dx, dy);
        // remainder wraps the angle difference into [-π, π], so beams pointing near ±π do not
        // jump; off is 0 on the axis and 1 at the wedge's edge.
        double off =
            std::fabs(std::remainder(std::atan2(dy, dx) - dir, 2 * std::numbers::pi)) / half_angle;
        off = std::clamp(off, 0.0, 1.0);
        const double along = std::clamp(1.0 - d / far, 0.0, 1.0);
        // On the axis, k equals strength at the source and falls to 0.35 × strength at the far
        // end; it drops to zero at the edges, and the result is added onto what lies beneath.
        const double k = strength * (1 - off * off) * (0.35 + 0.65 * along);
        return colour_add(under, colour_scale(colour, k));
    });
}

void draw_text(Canvas& canvas, double x, double y, std::string_view text, double sx, double sy,
               const Paint& paint) {
    // The font is traced at unit scale from the origin, and each lit font pixel becomes an sx × sy
    // rectangle offset by (x, y), which matches text_width's scaling.
    font_draw(text, 0, 0, 1, 1, [&](int px, int py) {
        fill_rect(canvas, x + px * sx, y + py * sy, x + (px + 1) * sx, y + (py + 1) * sy, paint);
    });
}

double text_width(std::string_view text, double sx) {
    return font_text_width(text, 1) * sx;
}

namespace {

// Palettes whose bytes all have zero low nibbles are read as 4-bit colours and widened; one
// odd low bit keeps the palette literal.
void keep_literal(std::vector<uint32_t>& palette) {
    for (uint32_t c : palette)
        if (c & 0x0F0F0F) return;
    if (!palette.empty()) palette.back() |= 1;
}

// Resizes to 2^depth, padding with black or cutting off extras; keep_literal runs afterwards so
// its bit lands on the last slot of the full palette.
std::vector<uint32_t> padded(std::vector<uint32_t> palette, int depth) {
    palette.resize(static_cast<size_t>(1) << depth, 0);
    keep_literal(palette);
    return palette;
}

Bytes ilbm_from(IndexedImage image, int depth, std::vector<uint32_t> palette,
                std::optional<uint32_t> camg) {
    IlbmContent content;
    content.image = std::move(image);
    content.depth = depth;
    content.palette = std::move(palette);
    content.camg = camg;
    return ilbm_file(content);
}

}  // namespace

Bytes indexed_file(const TrueImage& image, int depth, double dither, std::optional<uint32_t> camg) {
    // The pixels are mapped to the palette as the file will hold it.
    std::vector<uint32_t> palette = median_cut(image, 1 << depth);
    // This runs before mapping, so the indices match the exact colours stored; median_cut may
    // return fewer than 2^depth colours, and padded fills the rest.
    keep_literal(palette);
    IndexedImage indices = map_to_palette(image, palette, dither);
    return ilbm_from(std::move(indices), depth, padded(palette, depth), camg);
}

Bytes ham_file(const TrueImage& image) {
    // A 16-colour base for 6-plane hold-and-modify; CAMG 0x800 is the Amiga HAM mode bit.
    std::vector<uint32_t> base = padded(median_cut(image, 16), 4);
    IndexedImage values = ham_encode(image, base, 17.0);
    return ilbm_from(std::move(values), 6, base, 0x800);
}

Bytes half_brite_file(const TrueImage& image) {
    std::vector<uint32_t> base = half_brite_base(image);
    keep_literal(base);
    // Pixels are mapped to the expanded palette of base plus halved colours, but only the base is
    // stored; CAMG 0x80 is the extra-half-brite bit.
    IndexedImage indices = map_to_palette(image, half_brite_expand(base), 6.0);
    return ilbm_from(std::move(indices), 6, base, 0x80);
}

Bytes overlay_file(const IndexedImage& image, const std::vector<uint32_t>& palette, int depth) {
    return ilbm_from(image, depth, padded(palette, depth), std::nullopt);
}

Bytes looping_anim_file(const std::vector<TrueImage>& frames, int depth, double dither,
                        const std::vector<AnimFlash>& flashes, uint32_t reltime) {
    // Stacks all the frames into one tall image so that median cut picks a single palette for all
    // of them; frames must be non-empty and share one width.
    TrueImage all{frames[0].width, 0, {}};
    for (const TrueImage& f : frames) {
        all.pixels.insert(all.pixels.end(), f.pixels.begin(), f.pixels.end());
        all.height += f.height;
    }
    const std::vector<uint32_t> palette = padded(median_cut(all, 1 << depth), depth);
    const int m = static_cast<int>(frames.size());
    std::vector<std::vector<uint32_t>> shown(static_cast<size_t>(m), palette);
    // Flashes tint a frame's copy of the palette towards flash.towards; frames out of range are
    // ignored, and several flashes on one frame compound.
    for (const AnimFlash& flash : flashes) {
        if (flash.frame < 0 || flash.frame >= m) continue;
        std::vector<uint32_t>& p = shown[static_cast<size_t>(flash.frame)];
        for (uint32_t& c : p)
            c = colour_rgb(colour_mix(colour_hex(c), flash.towards, flash.amount));
        keep_literal(p);
    }
    std::vector<IndexedImage> indices;
    // Every frame is mapped against the untinted palette, so the indices never change and a flash
    // alters only the colours.
    for (const TrueImage& f : frames)
        indices.push_back(map_to_palette(f, palette, dither));

    // The steps show frames 1 .. m-1, then 0 and 1 again: the player loops back to the second
    // step, whose delta then applies to frame 0. A step's palette takes effect with the frame
    // it shows.
    AnimContent anim;
    anim.first.image = indices[0];
    anim.first.depth = depth;
    anim.first.palette = shown[0];
    // m+1 steps; with m = 8, steps 0..8 show frames 1..7, 0, 1.
    for (int k = 0; k <= m; ++k) {
        const int frame = (k + 1) % m;
        AnimStep step;
        step.image = indices[static_cast<size_t>(frame)];
        step.reltime = reltime;
        // The palette of step k is in force while frame k (or frame 0 for the last step) shows.
        const int showing = k == m ? 0 : k;
        // Example with m = 8 and a flash on frame 5: step 5 carries the tinted palette because
        // shown[5] differs from shown[4], and step 6 carries the plain palette back; step 8
        // compares shown[0] with shown[7].
        const int before = showing == 0 ? m - 1 : showing - 1;
        if (k > 0 && shown[static_cast<size_t>(showing)] != shown[static_cast<size_t>(before)])
            step.palette = shown[static_cast<size_t>(showing)];
        anim.steps.push_back(std::move(step));
    }
    return anim_file(anim);
}
