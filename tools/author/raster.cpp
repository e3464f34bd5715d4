/*
 * Draws pictures on a supersampled canvas and reduces them to the palettes and pixel values
 * picture writers take. Each fill becomes a polygon, and fill_polygon scanlines it over the canvas
 * samples, giving every covered sample's design-pixel position and current colour to a Paint
 * closure that returns the new colour. canvas_resolve then averages each design pixel's samples
 * into a TrueImage. Colour reduction counts pixels into a 15-bit histogram that cut_histogram
 * splits by median cut for both median_cut and half_brite_base; map_to_palette and ham_encode pick
 * values per pixel with 4 × 4 ordered dither, and ham_decode replays a hold-and-modify encoding.
 */
#include "author/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

// Clamping each sample before averaging means a glow pushed past 255 counts as 255 and cannot
// brighten its neighbours in the average.
float clamp255(double v) {
    return static_cast<float>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

int channel(uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

uint32_t pack(int r, int g, int b) {
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// Squared differences are weighted 3, 4 and 2, so a gap of 10 in green alone costs 400 and in blue
// alone 200.
int distance2(int r0, int g0, int b0, uint32_t c) {
    // Weighted towards green, as the eye is.
    const int dr = r0 - channel(c, 16);
    const int dg = g0 - channel(c, 8);
    const int db = b0 - channel(c, 0);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The ordered-dither threshold of a pixel, -0.5 .. 0.5.
double bayer(int x, int y) {
    // M holds 0..15 once each, so the result runs from -0.46875 (for 0) to 0.46875 (for 15) with
    // mean 0, repeating every 4 pixels in x and y.
    static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (M[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

int clamp_channel(double v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(std::lround(v)));
}

}  // namespace

Colour colour_hex(uint32_t rgb) {
    return {static_cast<float>(channel(rgb, 16)), static_cast<float>(channel(rgb, 8)),
            static_cast<float>(channel(rgb, 0))};
}

uint32_t colour_rgb(Colour c) {
    return pack(clamp_channel(c.r), clamp_channel(c.g), clamp_channel(c.b));
}

Colour colour_mix(Colour a, Colour b, double t) {
    return {static_cast<float>(a.r + (b.r - a.r) * t), static_cast<float>(a.g + (b.g - a.g) * t),
            static_cast<float>(a.b + (b.b - a.b) * t)};
}

Colour colour_scale(Colour c, double f) {
    return {static_cast<float>(c.r * f), static_cast<float>(c.g * f), static_cast<float>(c.b * f)};
}

Colour colour_add(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Paint paint_solid(Colour c, double alpha) {
    return [c, alpha](double, double, Colour under) { return colour_mix(under, c, alpha); };
}

Paint paint_vertical(std::vector<GradientStop> stops, double alpha) {
    return [stops = std::move(stops), alpha](double, double y, Colour under) {
        // stops must not be empty. Before the first stop the first colour holds, and at or after
        // the last the last colour holds; stops at 0 (black) and 100 (white) give y = 25 a grey of
        // 63.75.
        Colour c = stops.front().colour;
        if (y >= stops.back().at) {
            c = stops.back().colour;
        } else {
            for (size_t i = 1; i < stops.size(); ++i) {
                if (y < stops[i].at) {
                    const double span = stops[i].at - stops[i - 1].at;
                    // A zero span, from two stops at one position, takes the earlier colour
                    // instead of dividing by zero.
                    const double t = span > 0 ? (y - stops[i - 1].at) / span : 0;
                    c = colour_mix(stops[i - 1].colour, stops[i].colour, t < 0 ? 0 : t);
                    break;
                }
            }
        }
        return colour_mix(under, c, alpha);
    };
}

// Adds light instead of blending, so channels can pass 255 until resolving clamps them; with
// strength 1 and falloff 2, a sample halfway to the radius gains a quarter of colour.
Paint paint_glow(Pt centre, double radius, Colour colour, double strength, double falloff) {
    return [=](double x, double y, Colour under) {
        const double d = std::hypot(x - centre.x, y - centre.y);
        if (d >= radius) return under;
        const double k = strength * std::pow(1.0 - d / radius, falloff);
        return colour_add(under, colour_scale(colour, k));
    };
}

// Holds width · height · scale² samples row by row in sample space, all set to fill.
Canvas::Canvas(int width, int height, int scale, Colour fill)
    : width_(width),
      height_(height),
      scale_(scale),
      samples_(static_cast<size_t>(width) * height * scale * scale, fill) {}

void fill_all(Canvas& canvas, const Paint& paint) {
    fill_rect(canvas, 0, 0, canvas.width(), canvas.height(), paint);
}

void fill_polygon(Canvas& canvas, const std::vector<Pt>& points, const Paint& paint) {
    if (points.size() < 3) return;
    // Works in sample coordinates: design positions are multiplied by s, and paint gets positions
    // divided back by s.
    const double s = canvas.scale();
    const int sw = canvas.width() * canvas.scale();
    const int sh = canvas.height() * canvas.scale();
    double top = points[0].y;
    double bottom = points[0].y;
    for (const Pt& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int row0 = std::max(0, static_cast<int>(std::floor(top * s)));
    const int row1 = std::min(sh - 1, static_cast<int>(std::ceil(bottom * s)));
    std::vector<double> crossings;
    for (int row = row0; row <= row1; ++row) {
        const double y = (row + 0.5) / s;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Pt& a = points[i];
            const Pt& b = points[(i + 1) % points.size()];
            // An edge counts when the row's y lies in [lower end, upper end), so a vertex the
            // outline passes through is counted once and horizontal edges never count.
            if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y))
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        // Sorted crossings pair up into inside spans, which gives the even-odd rule for nested or
        // self-crossing outlines.
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Samples whose centres lie inside the span.
            const int c0 = std::max(0, static_cast<int>(std::ceil(crossings[k] * s - 0.5)));
            const int c1 =
                std::min(sw - 1, static_cast<int>(std::ceil(crossings[k + 1] * s - 0.5)) - 1);
            for (int col = c0; col <= c1; ++col) {
                Colour& c = canvas.sample(col, row);
                c = paint((col + 0.5) / s, y, c);
            }
        }
    }
}

void fill_rect(Canvas& canvas, double x0, double y0, double x1, double y1, const Paint& paint) {
    // Corner order does not matter, because crossings are sorted; x1 < x0 fills the same area.
    fill_polygon(canvas, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, paint);
}

std::vector<Pt> ellipse_points(Pt centre, double rx, double ry, int count) {
    std::vector<Pt> points;
    // Points go round evenly in angle from (centre.x + rx, centre.y); a count below 3 gives a
    // polygon that fill_polygon ignores.
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
    }
    return points;
}

void fill_ellipse(Canvas& canvas, Pt centre, double rx, double ry, const Paint& paint) {
    fill_polygon(canvas, ellipse_points(centre, rx, ry), paint);
}

void stroke_line(Canvas& canvas, Pt a, Pt b, double width, const Paint& paint) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0) return;
    // (nx, ny) is the unit normal times half the width, so the stroke is a rectangle centred on
    // the segment with square ends at a and b.
    const double nx = -(b.y - a.y) / len * width / 2;
    const double ny = (b.x - a.x) / len * width / 2;
    fill_polygon(
        canvas,
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
        paint);
}

std::vector<Pt> transform_points(const std::vector<Pt>& points, double sx, double sy, double dx,
                                 double dy) {
    std::vector<Pt> out;
    out.reserve(points.size());
    for (const Pt& p : points)
        out.push_back({p.x * sx + dx, p.y * sy + dy});
    return out;
}

TrueImage canvas_resolve(const Canvas& canvas) {
    TrueImage image{canvas.width(), canvas.height(), {}};
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const int s = canvas.scale();
    const double n = s * s;
    // Each sample is clamped to 0..255, then its s × s block is averaged and rounded: at scale 2,
    // red samples 255, 255, 0, 0 average to 127.5 and become 128.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            double r = 0, g = 0, b = 0;
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    const Colour& c = canvas.sample(x * s + i, y * s + j);
                    r += clamp255(c.r);
                    g += clamp255(c.g);
                    b += clamp255(c.b);
                }
            }
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                pack(clamp_channel(r / n), clamp_channel(g / n), clamp_channel(b / n));
        }
    }
    return image;
}

namespace {

// Counts the pixels in one cell of 5 bits per channel and sums their full 8-bit channels, so a
// palette entry is the true mean of its pixels rather than the cell's corner.
struct Bin {
    uint32_t count = 0;
    double r = 0, g = 0, b = 0;
};

struct Box {
    std::vector<uint32_t> bins;  // indices into the 15-bit histogram
    uint64_t weight = 0;
};

// c = 0 reads bits 10..14 (red), 1 reads bits 5..9 (green) and 2 reads bits 0..4 (blue).
int bin_channel(uint32_t bin, int c) {
    return static_cast<int>((bin >> (10 - 5 * c)) & 31);
}

// The palette of weighted colours (given as a 15-bit histogram of sums).
std::vector<uint32_t> cut_histogram(const std::vector<Bin>& histogram, int colours) {
    // Starts from one box of all occupied bins; an empty histogram gives an empty palette.
    Box all;
    for (uint32_t i = 0; i < histogram.size(); ++i) {
        if (histogram[i].count) {
            all.bins.push_back(i);
            all.weight += histogram[i].count;
        }
    }
    std::vector<Box> boxes;
    if (!all.bins.empty()) boxes.push_back(std::move(all));
    // Boxes are scored by channel extent in 5-bit steps times the square root of their weight.
    // One-bin boxes cannot split, and when none can, the loop stops, so the palette may hold fewer
    // than colours entries.
    while (static_cast<int>(boxes.size()) < colours) {
        // Split the box with the largest weighted extent.
        int best = -1;
        double best_score = 0;
        int best_axis = 0;
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (boxes[k].bins.size() < 2) continue;
            for (int c = 0; c < 3; ++c) {
                int lo = 31, hi = 0;
                for (uint32_t bin : boxes[k].bins) {
                    lo = std::min(lo, bin_channel(bin, c));
                    hi = std::max(hi, bin_channel(bin, c));
                }
                const double score =
                    static_cast<double>(hi - lo) * std::sqrt(static_cast<double>(boxes[k].weight));
                if (score > best_score) {
                    best_score = score;
                    best = static_cast<int>(k);
                    best_axis = c;
                }
            }
        }
        if (best < 0) break;
        Box& box = boxes[static_cast<size_t>(best)];
        // Ties break on bin index, so the split, and with it the palette, is the same on every
        // run.
        std::sort(box.bins.begin(), box.bins.end(), [&](uint32_t a, uint32_t b) {
            const int ca = bin_channel(a, best_axis);
            const int cb = bin_channel(b, best_axis);
            return ca != cb ? ca < cb : a < b;
        });
        uint64_t half = 0;
        size_t cut = 0;
        // Takes bins from the low end while the running weight stays within half, leaving at least
        // one bin on each side; weights 5, 1, 1, 1 (half 4) stop at once, so cut becomes 1, giving
        // {5} and {1, 1, 1}.
        while (cut + 1 < box.bins.size() && half + histogram[box.bins[cut]].count <= box.weight / 2)
            half += histogram[box.bins[cut++]].count;
        if (cut == 0) cut = 1;
        Box upper;
        upper.bins.assign(box.bins.begin() + static_cast<long>(cut), box.bins.end());
        box.bins.resize(cut);
        box.weight = 0;
        for (uint32_t bin : box.bins)
            box.weight += histogram[bin].count;
        for (uint32_t bin : upper.bins)
            upper.weight += histogram[bin].count;
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (uint32_t bin : box.bins) {
            r += histogram[bin].r;
            g += histogram[bin].g;
            b += histogram[bin].b;
            n += histogram[bin].count;
        }
        palette.push_back(pack(clamp_channel(r / n), clamp_channel(g / n), clamp_channel(b / n)));
    }
    // Sorting by 3R + 6G + B, with ties broken by value, orders the palette from dark to light.
    std::sort(palette.begin(), palette.end(), [](uint32_t a, uint32_t b) {
        const int la = channel(a, 16) * 3 + channel(a, 8) * 6 + channel(a, 0);
        const int lb = channel(b, 16) * 3 + channel(b, 8) * 6 + channel(b, 0);
        return la != lb ? la < lb : a < b;
    });
    return palette;
}

void add_to_histogram(std::vector<Bin>& histogram, uint32_t rgb) {
    const int r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    // The top five bits of each channel form the index: 0xFF8040 gives 31, 16, 8 and bin 32264.
    Bin& bin = histogram[static_cast<size_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))];
    ++bin.count;
    bin.r += r;
    bin.g += g;
    bin.b += b;
}

}  // namespace

std::vector<uint32_t> median_cut(const TrueImage& image, int colours) {
    std::vector<Bin> histogram(32768);
    for (uint32_t p : image.pixels)
        add_to_histogram(histogram, p);
    return cut_histogram(histogram, colours);
}

IndexedImage map_to_palette(const TrueImage& image, const std::vector<uint32_t>& palette,
                            double dither, int first_index) {
    IndexedImage out(image.width, image.height);
    // Keyed by the dithered colour, so each distinct colour is searched once.
    std::unordered_map<uint32_t, uint8_t> cache;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            // The same offset goes on all three channels, so the dither shifts brightness; dither
            // 16 gives offsets within ±7.5.
            const double d = dither * bayer(x, y);
            const int r = clamp_channel(channel(p, 16) + d);
            const int g = clamp_channel(channel(p, 8) + d);
            const int b = clamp_channel(channel(p, 0) + d);
            const uint32_t key = pack(r, g, b);
            auto hit = cache.find(key);
            if (hit == cache.end()) {
                int best = first_index;
                int best_d = 1 << 30;
                for (int i = first_index; i < static_cast<int>(palette.size()); ++i) {
                    const int e = distance2(r, g, b, palette[static_cast<size_t>(i)]);
                    if (e < best_d) {
                        best_d = e;
                        best = i;
                    }
                }
                hit = cache.emplace(key, static_cast<uint8_t>(best)).first;
            }
            out.set(x, y, hit->second);
        }
    }
    return out;
}

std::vector<uint32_t> half_brite_base(const TrueImage& image) {
    std::vector<Bin> histogram(32768);
    for (uint32_t p : image.pixels) {
        const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
        // A dark colour is best shown as the half of a colour twice as bright.
        if (std::max({r, g, b}) < 112) {
            // 2c + 1 stays at most 223 for channels under 112, and halving with a floor gives back
            // c: 0x304050 is stored as 0x6181A1.
            add_to_histogram(histogram, pack(2 * r + 1, 2 * g + 1, 2 * b + 1));
        } else {
            add_to_histogram(histogram, p);
        }
    }
    std::vector<uint32_t> base = cut_histogram(histogram, 32);
    // Fewer than 32 boxes are padded with black so the base always has 32 entries.
    base.resize(32, 0);
    return base;
}

std::vector<uint32_t> half_brite_expand(const std::vector<uint32_t>& base) {
    std::vector<uint32_t> all = base;
    all.resize(32, 0);
    for (int i = 0; i < 32; ++i)
        all.push_back((all[static_cast<size_t>(i)] >> 1) & 0x7F7F7F);
    return all;
}

IndexedImage ham_encode(const TrueImage& image, const std::vector<uint32_t>& base, double dither) {
    IndexedImage out(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        // Each row starts holding base[0], as ham_decode does, and held tracks the colour actually
        // shown, so each modify is relative to the decoded left neighbour.
        uint32_t held = base.empty() ? 0 : base[0];
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            const double d = dither * bayer(x, y);
            const int t[3] = {channel(p, 16), channel(p, 8), channel(p, 0)};
            int best_value = 0;
            uint32_t best_colour = held;
            int best_d = 1 << 30;
            // Only the first 16 base colours can be set directly, and the dither offset is not
            // used in this search.
            for (size_t i = 0; i < base.size() && i < 16; ++i) {
                const int e = distance2(t[0], t[1], t[2], base[i]);
                if (e < best_d) {
                    best_d = e;
                    best_value = static_cast<int>(i);
                    best_colour = base[i];
                }
            }
            // Modify one channel: value ranges 32 red, 48 green, 16 blue.
            const int ranges[3] = {32, 48, 16};
            const int shifts[3] = {16, 8, 0};
            for (int c = 0; c < 3; ++c) {
                // The dithered target becomes a 4-bit level shown as level × 0x11: 200 gives
                // 11.76, so level 12 and a channel of 0xCC.
                const int level =
                    std::clamp(static_cast<int>(std::lround((t[c] + d) / 17.0)), 0, 15);
                const uint32_t colour = (held & ~(0xFFu << shifts[c])) |
                                        (static_cast<uint32_t>(level * 0x11) << shifts[c]);
                const int e = distance2(t[0], t[1], t[2], colour);
                // Strict < keeps a base colour over an equal modify, and red over green over blue.
                if (e < best_d) {
                    best_d = e;
                    best_value = ranges[c] + level;
                    best_colour = colour;
                }
            }
            out.set(x, y, static_cast<uint8_t>(best_value));
            held = best_colour;
        }
    }
    return out;
}

TrueImage ham_decode(const IndexedImage& image, const std::vector<uint32_t>& base) {
    TrueImage out{image.width, image.height, {}};
    out.pixels.resize(image.pixels.size());
    for (int y = 0; y < image.height; ++y) {
        uint32_t held = base.empty() ? 0 : base[0];
        for (int x = 0; x < image.width; ++x) {
            // The top two of six bits choose the action: 0 sets a base colour, 1 sets blue, 2 sets
            // red and 3 sets green; the low four bits give the level.
            const int v = image.at(x, y) & 63;
            const uint32_t n = static_cast<uint32_t>(v & 15) * 0x11;
            switch (v >> 4) {
                case 0:
                    held = static_cast<size_t>(v) < base.size() ? base[static_cast<size_t>(v)] : 0;
                    break;
                case 1:
                    held = (held & 0xFFFF00) | n;
                    break;
                case 2:
                    held = (held & 0x00FFFF) | n << 16;
                    break;
                default:
                    held = (held & 0xFF00FF) | n << 8;
                    break;
            }
            out.pixels[static_cast<size_t>(y) * out.width + x] = held;
        }
    }
    return out;
}

// Fills the half-open rectangle [x0, x1) × [y0, y1), clipped to the image; inverted bounds draw
// nothing.
void fill_rect(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index) {
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            image.set(x, y, index);
}
