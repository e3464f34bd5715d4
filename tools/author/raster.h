// Drawing pictures in code: a supersampled true-colour canvas with polygon, ellipse and line
// fills through painters (solid colours, gradients, textures), and the conversions to what the
// picture writers take: median-cut palettes, palette mapping with ordered dithering,
// extra-half-brite palettes and hold-and-modify encoding.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "author/ilbm.h"

// A colour with float channels 0..255 (values outside are clamped when the picture resolves).
struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

Colour colour_hex(uint32_t rgb);  // from 0xRRGGBB
uint32_t colour_rgb(Colour c);    // to 0xRRGGBB, rounded and clamped
Colour colour_mix(Colour a, Colour b, double t);
Colour colour_scale(Colour c, double f);
Colour colour_add(Colour a, Colour b);

// A point in design pixels.
struct Pt {
    double x = 0;
    double y = 0;
};

// What a fill does to each sample it covers: given the sample's position in design pixels
// and the colour already there, the new colour.
using Paint = std::function<Colour(double x, double y, Colour under)>;

Paint paint_solid(Colour c, double alpha = 1.0);
// A vertical gradient through `stops` (positions in design pixels, ascending).
struct GradientStop {
    double at = 0;
    Colour colour;
};
Paint paint_vertical(std::vector<GradientStop> stops, double alpha = 1.0);
// A radial light added to what is there: `colour` × strength × (1 - d / radius)^falloff.
Paint paint_glow(Pt centre, double radius, Colour colour, double strength, double falloff = 2.0);

// `width` × `height` design pixels, each held as scale × scale samples.
class Canvas {
  public:
    Canvas(int width, int height, int scale, Colour fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    int scale() const { return scale_; }
    Colour& sample(int sx, int sy) {
        return samples_[static_cast<size_t>(sy) * static_cast<size_t>(width_ * scale_) +
                        static_cast<size_t>(sx)];
    }
    const Colour& sample(int sx, int sy) const {
        return samples_[static_cast<size_t>(sy) * static_cast<size_t>(width_ * scale_) +
                        static_cast<size_t>(sx)];
    }

  private:
    int width_;
    int height_;
    int scale_;
    std::vector<Colour> samples_;
};

void fill_all(Canvas& canvas, const Paint& paint);
// Even-odd fill of a closed polygon.
void fill_polygon(Canvas& canvas, const std::vector<Pt>& points, const Paint& paint);
void fill_rect(Canvas& canvas, double x0, double y0, double x1, double y1, const Paint& paint);
void fill_ellipse(Canvas& canvas, Pt centre, double rx, double ry, const Paint& paint);
void stroke_line(Canvas& canvas, Pt a, Pt b, double width, const Paint& paint);
std::vector<Pt> ellipse_points(Pt centre, double rx, double ry, int count = 72);
// The polygon moved by (dx, dy) and scaled by (sx, sy) about the origin first.
std::vector<Pt> transform_points(const std::vector<Pt>& points, double sx, double sy, double dx,
                                 double dy);

// A finished true-colour picture, 0xRRGGBB per pixel.
struct TrueImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Every design pixel becomes the average of its samples.
TrueImage canvas_resolve(const Canvas& canvas);

// A palette of at most `colours` entries by median cut over the picture's colours.
std::vector<uint32_t> median_cut(const TrueImage& image, int colours);
// Each pixel becomes the index of the nearest palette entry; `dither` (in 8-bit channel steps)
// spreads an ordered 4 × 4 pattern over the pixels before the choice. Entries before
// `first_index` are never chosen.
IndexedImage map_to_palette(const TrueImage& image, const std::vector<uint32_t>& palette,
                            double dither, int first_index = 0);
// 32 base colours for an extra-half-brite picture, chosen so that their halves serve the
// picture's dark parts.
std::vector<uint32_t> half_brite_base(const TrueImage& image);
// The 64 colours an extra-half-brite picture shows for 32 base colours.
std::vector<uint32_t> half_brite_expand(const std::vector<uint32_t>& base);
// Hold-and-modify pixel values (0..63) for six planes over a 16-colour base palette: each
// pixel takes the base colour or changes one channel of its left neighbour, whichever comes
// closer.
IndexedImage ham_encode(const TrueImage& image, const std::vector<uint32_t>& base, double dither);
// What a hold-and-modify picture shows (for checking an encoding).
TrueImage ham_decode(const IndexedImage& image, const std::vector<uint32_t>& base);

// Indexed-image painting, for overlays whose index 0 is transparent.
void fill_rect(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index);
