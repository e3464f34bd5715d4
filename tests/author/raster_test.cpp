// The authoring library's picture encoders, shown by the player: a drawn picture written as an
// indexed, extra-half-brite or hold-and-modify ILBM shows exactly the colours the encoder meant,
// and those stay close to what was drawn.
#include "author/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "author/ilbm.h"
#include "picture/compose.h"
#include "picture/picture.h"

namespace {

// Layers a vertical three-stop gradient, an ellipse, a triangle, a rectangle with a darker inset
// and a half-strength white glow over everything. Together these give the encoders smooth ramps as
// well as hard edges.
TrueImage drawn_scene() {
    Canvas c(320, 200, 2);
    fill_all(c, paint_vertical({{0, colour_hex(0x102060)},
                                {120, colour_hex(0xF09050)},
                                {200, colour_hex(0x203010)}}));
    fill_ellipse(c, {100, 80}, 40, 30, paint_solid(colour_hex(0xFFE0A0)));
    fill_polygon(c, {{180, 150}, {300, 40}, {310, 190}}, paint_solid(colour_hex(0x30A0E0)));
    fill_rect(c, 20, 140, 120, 190, paint_solid(colour_hex(0xC040F0)));
    fill_rect(c, 30, 150, 110, 180, paint_solid(colour_hex(0x602078)));  // its shadow
    fill_all(c, paint_glow({240, 60}, 50, colour_hex(0xFFFFFF), 0.5));
    return canvas_resolve(c);
}

// An encoding: the file, and the colours the encoder means each pixel to show.
struct Encoded {
    Bytes file;
    TrueImage meant;
};

// Looks up each pixel's index in row-major order. Every index must be within the palette.
TrueImage through_palette(const IndexedImage& image, const std::vector<uint32_t>& palette) {
    TrueImage out{image.width, image.height, {}};
    for (uint8_t i : image.pixels)
        out.pixels.push_back(palette[i]);
    return out;
}

// The palette holds 1 << depth colours, for example 16 for depth 4, and dither is the strength
// handed to map_to_palette.
Encoded indexed(const TrueImage& image, int depth, double dither) {
    IlbmContent c;
    c.palette = median_cut(image, 1 << depth);
    c.image = map_to_palette(image, *c.palette, dither);
    c.depth = depth;
    return {ilbm_file(c), through_palette(c.image, *c.palette)};
}

// Pixels are chosen from the expanded palette, but only the base palette is stored. The meant
// colours come from that same expansion, and camg 0x80 is the Amiga extra-half-brite flag.
Encoded half_brite(const TrueImage& image) {
    IlbmContent c;
    c.palette = half_brite_base(image);
    c.image = map_to_palette(image, half_brite_expand(*c.palette), 6.0);
    c.depth = 6;
    c.camg = 0x80;
    return {ilbm_file(c), through_palette(c.image, half_brite_expand(*c.palette))};
}

// The meant colours come from the library's own ham_decode. A mismatch therefore means the
// player's hold-and-modify decoding differs from the encoder's, and camg 0x800 is the Amiga
// hold-and-modify flag.
Encoded hold_and_modify(const TrueImage& image) {
    IlbmContent c;
    c.palette = median_cut(image, 16);
    c.image = ham_encode(image, *c.palette, 17.0);
    c.depth = 6;
    c.camg = 0x800;
    return {ilbm_file(c), ham_decode(c.image, *c.palette)};
}

// Mean absolute byte difference over red, green and blue. For example, 0x102060 against 0x132060
// gives 3 / 3 = 1.
double channel_error(uint32_t a, uint32_t b) {
    double e = 0;
    for (int shift : {16, 8, 0})
        e +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return e / 3;
}

TEST(RasterEncoders, ShowWhatTheyMeanAndStayCloseToTheDrawing) {
    struct Case {
        const char* mode;
        std::function<Encoded(const TrueImage&)> encode;
        double max_mean_error;  // per channel, against the drawing
    };
    const Case cases[] = {
        {"256 colours", [](const TrueImage& i) { return indexed(i, 8, 0.0); }, 2.0},
        {"16 colours, dithered", [](const TrueImage& i) { return indexed(i, 4, 12.0); }, 12.0},
        {"extra-half-brite", half_brite, 6.0},
        {"hold-and-modify", hold_and_modify, 6.0},
    };
    const TrueImage drawn = drawn_scene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Encoded e = c.encode(drawn);
        PicturePtr picture = picture_load_bytes(e.file.data(), e.file.size());
        ASSERT_TRUE(picture);
        auto frame = std::make_unique<FrameBuffer>();
        picture_draw(picture.get(), frame.get());
        int wrong = 0;
        double error = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Only frame row 2 * y is read for picture row y.
                const uint32_t shown = frame->pixels[(2 * y) * FRAME_WIDTH + x];
                wrong += shown != e.meant.at(x, y);
                error += channel_error(shown, drawn.at(x, y));
            }
        }
        // Exact agreement is required here, while closeness to the drawing is only bounded on
        // average below.
        EXPECT_EQ(wrong, 0) << "pixels the player shows otherwise than the encoder meant";
        EXPECT_LE(error / (320 * 200), c.max_mean_error);
    }
}

}  // namespace
