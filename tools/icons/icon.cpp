#include "icons/icon.h"

#include <cmath>
#include <numbers>

#include "author/raster.h"
#include "demodisc/paint.h"

namespace {

// Samples per pixel along each axis: enough for smooth edges on the smallest icons.
constexpr int kScale = 4;

// The outline of a square with rounded corners.
std::vector<Pt> rounded_square(double x0, double y0, double x1, double y1, double radius) {
    std::vector<Pt> points;
    const Pt centres[4] = {{x1 - radius, y0 + radius},
                           {x1 - radius, y1 - radius},
                           {x0 + radius, y1 - radius},
                           {x0 + radius, y0 + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= 12; ++i) {
            const double a = (corner - 1 + i / 12.0) * std::numbers::pi / 2;
            points.push_back({centres[corner].x + radius * std::cos(a),
                              centres[corner].y + radius * std::sin(a)});
        }
    }
    return points;
}

// The scene at `size` × `size` pixels; `small` when it is meant for an icon under 32 pixels.
TrueImage draw_scene(int size, bool small) {
    // The picture is laid out on a grid of 64 units.
    const double u = size / 64.0;
    const double horizon = 43 * u;
    Canvas c(size, size, kScale);

    // The title shot's dusk: sky, stars, the low sun and its sea.
    fill_all(c, paint_vertical({{0, hex(0x0C0A26)},
                                {14 * u, hex(0x261950)},
                                {28 * u, hex(0x6E3468)},
                                {38 * u, hex(0xC8604E)},
                                {horizon, hex(0xF2A85C)}}));
    draw_stars(c, 21, 0, 0, size, 26 * u, 6 + size / 6, 30 * u);
    const Pt sun{49 * u, horizon};
    fill_rect(c, 0, 0, size, horizon, paint_glow(sun, 34 * u, hex(0xFF8A50), 0.5, 2.0));
    fill_ellipse(c, sun, 6 * u, 6 * u, paint_solid(hex(0xFFE4A4)));
    draw_sea(c, 23, horizon, size, hex(0x6A3864), hex(0x0A0A22), sun.x, hex(0xFFC27A));

    // The headland and its lighthouse, lit, with its beam across the sky.
    const std::vector<Pt> land = {{0, 47 * u},      {0, 37 * u},      {9 * u, 35 * u},
                                  {19 * u, 34 * u}, {28 * u, 35 * u}, {35 * u, 39 * u},
                                  {42 * u, 44 * u}, {46 * u, 47 * u}};
    fill_polygon(c, land, paint_vertical({{34 * u, hex(0x261A3A)}, {47 * u, hex(0x0E0A1C)}}));
    for (size_t i = 1; i + 1 < land.size(); ++i)
        stroke_line(c, land[i], land[i + 1], 0.4 * u, paint_solid(hex(0xE08A6A), 0.35));
    LighthouseLook look;
    look.wall = hex(0xE4D8E4);
    look.stripe = hex(0xA83050);
    look.shade = hex(0x1A1028);
    look.lamp = hex(0xFFF0B0);  // lit glass; the glow below is drawn to the icon's scale
    // In a small icon a wider tower with two stripes keeps its shape.
    const double wide = small ? 1.6 : 1.0;
    look.stripes = small ? 2 : 3;
    const double tower_x = 20 * u, tower_top = 19 * u, top_w = 7 * u * wide;
    draw_lighthouse(c, tower_x, 36 * u, tower_top, 11 * u * wide, top_w, look);
    const Pt lamp{tower_x, tower_top - 3 - top_w * 0.95 / 2};
    draw_beam(c, lamp, {70 * u, 8 * u}, 0.09, hex(0xFFE8B0), 0.6);
    draw_beam(c, lamp, {-6 * u, 12 * u}, 0.07, hex(0xFFE8B0), 0.35);
    fill_all(c, paint_glow(lamp, 11 * u, hex(0xFFD890), 0.9, 2.2));
    return canvas_resolve(c);
}

// Each pixel the average of a factor × factor block.
TrueImage shrink(const TrueImage& image, int factor) {
    TrueImage out{image.width / factor, image.height / factor, {}};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    for (int k = 0; k < 3; ++k)
                        sum[k] +=
                            (image.at(x * factor + dx, y * factor + dy) >> (16 - 8 * k)) & 0xFF;
            const uint32_t n = static_cast<uint32_t>(factor * factor);
            out.pixels.push_back((sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 |
                                 (sum[2] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace

IconImage draw_icon(int size) {
    // The demo's drawing keeps a few details (the lighthouse's gallery) a fixed number of
    // pixels thick: a small icon is drawn twice as large and shrunk, so that they keep their
    // proportions.
    const bool small = size < 32;
    const TrueImage picture =
        small ? shrink(draw_scene(2 * size, true), 2) : draw_scene(size, false);
    const double u = size / 64.0;

    // The tile: its coverage of each pixel is the pixel's opacity.
    Canvas mask(size, size, kScale);
    fill_polygon(mask, rounded_square(2 * u, 2 * u, 62 * u, 62 * u, 11 * u),
                 paint_solid(hex(0xFFFFFF)));
    const TrueImage coverage = canvas_resolve(mask);

    IconImage icon;
    icon.size = size;
    icon.rgba.reserve(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t rgb = picture.pixels[i];
        icon.rgba.push_back(static_cast<uint8_t>(rgb >> 16));
        icon.rgba.push_back(static_cast<uint8_t>(rgb >> 8));
        icon.rgba.push_back(static_cast<uint8_t>(rgb));
        icon.rgba.push_back(static_cast<uint8_t>(coverage.pixels[i] & 0xFF));
    }
    return icon;
}
