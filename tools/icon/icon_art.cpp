/*
 * Renders the icon at a requested pixel size and saves it as a PNG file or as a C++ header.
 * draw_icon paints the night scene on one canvas and a white rounded tile on black on a second
 * canvas with the same sample count. When both are resolved, the tile's coverage becomes each
 * pixel's alpha. Both writers write to a ".part" file beside the target. They rename it into place
 * only when every write and the close succeed, and remove it otherwise.
 */
#include "icon/icon_art.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "author/raster.h"
#include "demodisc/paint.h"

namespace {

constexpr double kDesign = 64;  // the icon is drawn in a 64 × 64 design space

// The tile's outline: a square with rounded corners, in design units scaled by `k`.
std::vector<Pt> tile_outline(double k) {
    // The tile keeps a 2-unit margin on each side; at size 64 (k = 1) it spans 2 to 62 with a
    // 12-unit corner radius.
    const double lo = 2 * k, hi = 62 * k, r = 12 * k;
    // The corner centres run clockwise on screen (y grows downward), starting at the top right.
    const Pt corners[4] = {{hi - r, lo + r}, {hi - r, hi - r}, {lo + r, hi - r}, {lo + r, lo + r}};
    std::vector<Pt> points;
    for (int c = 0; c < 4; ++c) {
        // Each corner adds 9 points over a quarter turn, 36 in all; for example, c = 0 and i = 0
        // give −90°, the point (hi − r, lo) on the top edge.
        for (int i = 0; i <= 8; ++i) {
            const double a = (-90 + 90 * c + 90.0 * i / 8) * 3.14159265358979 / 180;
            points.push_back({corners[c].x + r * std::cos(a), corners[c].y + r * std::sin(a)});
        }
    }
    return points;
}

void draw_scene(Canvas& c, double k) {
    const double horizon = 44 * k;
    fill_all(c, paint_vertical({{0, hex(0x0C1538)}, {horizon, hex(0x3A5C9C)}}));
    draw_stars(c, 7, 4 * k, 4 * k, 60 * k, 30 * k, 14, 34 * k);
    draw_sea(c, 3, horizon, 64 * k, hex(0x2E5088), hex(0x0A1630), 46 * k, hex(0xFFE6A0));
    // The beam from the lamp across the sky to the right.
    const double lamp_y = 16.5 * k;
    // The beam is drawn before the rock and the tower, so the tower covers the beam's narrow end
    // at x = 27.
    fill_polygon(c, {{27 * k, lamp_y}, {64 * k, lamp_y - 9 * k}, {64 * k, lamp_y + 5 * k}},
                 paint_solid(hex(0xFFE8A8), 0.35));
    // The rock the tower stands on.
    fill_ellipse(c, {26 * k, 53 * k}, 20 * k, 7 * k, paint_solid(hex(0x1C1826)));
    LighthouseLook look;
    look.lamp_glow = 1;
    look.stripes = 2;
    draw_lighthouse(c, 26 * k, 50 * k, 22 * k, 13 * k, 8 * k, look);
}

}  // namespace

IconImage draw_icon(int size) {
    // Sizes below 8 are raised to 8; k maps design units to pixels, so size 32 gives k = 0.5.
    size = std::max(size, 8);
    const double k = size / kDesign;
    // Both canvases use the same sample count, so the scene and the tile mask resolve with
    // matching edges.
    const int samples = size >= 128 ? 2 : 4;
    Canvas scene(size, size, samples);
    draw_scene(scene, k);
    // Coverage of the tile: white on black, averaged like the scene.
    Canvas mask(size, size, samples, hex(0x000000));
    // White on black makes each resolved channel the tile's coverage: 0 outside, 255 inside, and
    // values in between along the curve.
    fill_polygon(mask, tile_outline(k), paint_solid(hex(0xFFFFFF)));
    const TrueImage colour = canvas_resolve(scene);
    const TrueImage cover = canvas_resolve(mask);
    IconImage icon;
    icon.size = size;
    icon.argb.resize(static_cast<size_t>(size) * size);
    for (size_t i = 0; i < icon.argb.size(); ++i) {
        const uint32_t alpha = cover.pixels[i] & 0xFF;
        // Uncovered pixels become 0x00000000; partly covered pixels keep the full scene colour,
        // which gives straight alpha.
        icon.argb[i] = alpha << 24 | (alpha ? colour.pixels[i] & 0xFFFFFF : 0);
    }
    return icon;
}

namespace {

// libpng reports errors by longjmp: nothing set after setjmp is read once it returns.
bool write_png_rows(png_structp png, png_infop info, std::FILE* f, const IconImage& icon) {
    // The row is allocated before setjmp, so nothing the jump skips needs to be read afterward.
    std::vector<uint8_t> row(static_cast<size_t>(icon.size) * 4);
    // If libpng fails later, it jumps back here and this returns false; the caller still destroys
    // the structs and closes the file.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, icon.size, icon.size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            const uint32_t p = icon.argb[static_cast<size_t>(y) * icon.size + x];
            // ARGB is reordered to R, G, B, A bytes, so 0x80FF2010 becomes FF 20 10 80.
            row[4 * x] = static_cast<uint8_t>(p >> 16);
            row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(p);
            row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

// Moves the finished temporary file into place, or removes it.
bool finish_file(const std::string& temp, const std::string& path, bool ok) {
    std::error_code ec;
    // The temporary file replaces the target only on success; after a failure or a failed rename
    // it is deleted, and true requires both steps to succeed.
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) std::filesystem::remove(temp, ec);
    return ok && !ec;
}

}  // namespace

bool write_icon_png(const IconImage& icon, const std::string& path) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && write_png_rows(png, info, f, icon);
    // Null is passed for a struct that was never created.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // The file is closed even after a failure, and a failed close also counts as failure.
    ok = std::fclose(f) == 0 && ok;
    return finish_file(temp, path, ok);
}

bool write_icon_header(const IconImage& icon, const std::string& path) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "// Written by tools/icon at build time: the window icon, 0xAARRGGBB pixels.\n"
                 "#pragma once\n\n#include <cstdint>\n\n"
                 "constexpr int WINDOW_ICON_SIZE = %d;\n"
                 "constexpr uint32_t WINDOW_ICON_PIXELS[%zu] = {\n",
                 icon.size, icon.argb.size());
    for (size_t i = 0; i < icon.argb.size(); ++i)
        std::fprintf(f, "%s0x%08X,%s", i % 8 == 0 ? "    " : " ", icon.argb[i],
                     i % 8 == 7 ? "\n" : "");
    std::fprintf(f, "};\n");
    // The individual fprintf calls are not checked; the stream's error flag catches any of them
    // that failed.
    bool ok = !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    return finish_file(temp, path, ok);
}
