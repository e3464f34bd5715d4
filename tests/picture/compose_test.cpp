/*
 * Checks how pictures are drawn into the 320 × 400 FrameBuffer and how frame_compose builds a
 * whole frame from the engine's layers. model_draw and model_compose restate the drawing and
 * composition rules pixel by pixel from the plane data and engine fields. Most tests build random
 * pictures through the ILBM and ANIM writers, load them with picture_load_bytes, and compare the
 * real output with a model through expect_same_frame. Tests that touch the global engine use the
 * EngineReset fixture, and others check exact values for hires averaging, hold-and-modify, keyed
 * overlays, pointer clipping and fade levels.
 */
#include "picture/compose.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "author/ilbm.h"
#include "engine/engine.h"
#include "engine/frame.h"

namespace {

using Frame = std::vector<uint32_t>;  // 320 × 400, like a FrameBuffer

PicturePtr load(const Bytes& file) {
    return picture_load_bytes(file.data(), file.size());
}

// Writes the content as an ILBM file and loads it back, so every test picture goes through the
// real loader. A failed load is recorded as a non-fatal failure and null is returned. The tests
// pass camg 0x4 for interlace, 0x8000 for hires and 0x800 for hold-and-modify, as their case names
// say.
PicturePtr make_picture(const IndexedImage& image, int depth, const std::vector<uint32_t>& palette,
                        std::optional<uint32_t> camg = std::nullopt) {
    IlbmContent content;
    content.image = image;
    content.depth = depth;
    content.palette = palette;
    content.camg = camg;
    PicturePtr pic = load(ilbm_file(content));
    EXPECT_NE(pic, nullptr);
    return pic;
}

// Masking to 24 bits leaves the top byte 0, so a marker such as 0xFF000001 can never be a drawn
// colour.
std::vector<uint32_t> random_palette(std::mt19937& rng, int n = 256) {
    std::vector<uint32_t> pal(n);
    for (uint32_t& c : pal)
        c = rng() & 0xFFFFFF;
    return pal;
}

// zero_share is the percentage of pixels forced to index 0, which keyed layers leave see-through.
// The other pixels are uniform over [0, colours), and the second random draw is made only for
// them.
IndexedImage random_image(int w, int h, std::mt19937& rng, int colours = 256, int zero_share = 0) {
    IndexedImage img(w, h);
    for (uint8_t& v : img.pixels) {
        v = static_cast<int>(rng() % 100) < zero_share ? 0 : static_cast<uint8_t>(rng() % colours);
    }
    return img;
}

Frame frame_of(const FrameBuffer& fb) {
    return Frame(fb.pixels, fb.pixels + FRAME_PIXELS);
}

std::unique_ptr<FrameBuffer> filled_frame(uint32_t colour) {
    auto fb = std::make_unique<FrameBuffer>();
    std::fill(fb->pixels, fb->pixels + FRAME_PIXELS, colour);
    return fb;
}

// The drawing rules pixel by pixel, read straight from the shown plane set.
void model_draw(const Picture& pic, bool keyed, Frame& fb) {
    // Collects bit x of row y from each plane of the shown set. Each plane's rows follow the
    // previous plane's, each row_bytes long, with the leftmost pixel in bit 7.
    auto index = [&](int x, int y) {
        int v = 0;
        for (int p = 0; p < pic.depth; ++p) {
            size_t at = (static_cast<size_t>(p) * pic.height + y) * pic.row_bytes + x / 8;
            if (pic.planes[pic.shown][at] & (0x80 >> (x % 8))) v |= 1 << p;
        }
        return v;
    };
    for (int y = 0; y < pic.height; ++y) {
        std::vector<uint32_t> colours(pic.width);
        // Hold-and-modify starts every row again from palette entry 0.
        uint32_t running = pic.palette[0];
        for (int x = 0; x < pic.width; ++x) {
            int v = index(x, y);
            if (!pic.ham) {
                colours[x] = pic.palette[v];
                continue;
            }
            // The low 4 bits widen to 8 by × 0x11, so 15 becomes 0xFF and 4 becomes 0x44. Values
            // below 16 load a palette entry, 16-31 replace blue, 32-47 red and 48-63 green.
            uint32_t level = (v & 15) * 0x11;
            if (v < 16)
                running = pic.palette[v];
            else if (v < 32)
                running = (running & 0xFFFF00) | level;
            else if (v < 48)
                running = (running & 0x00FFFF) | (level << 16);
            else
                running = (running & 0xFF00FF) | (level << 8);
            colours[x] = running;
        }
        // A non-interlaced row is doubled into two FrameBuffer rows, and an interlaced row fills
        // one. Rows past 399 are dropped, so a 256-high picture loses its rows from 200 on.
        std::vector<int> targets =
            pic.interlaced ? std::vector<int>{y} : std::vector<int>{2 * y, 2 * y + 1};
        for (int t : targets) {
            if (t > 399) continue;
            for (int k = 0; k < 320; ++k) {
                uint32_t c;
                bool draw;
                if (pic.hires) {
                    // An odd last pixel without a partner is not drawn, so a 639-wide hires
                    // picture fills columns 0 to 318 and a 1-wide one draws nothing.
                    if (2 * k + 1 >= pic.width) break;
                    // Each colour is halved before adding, losing its lowest bit: 0xFFFFFF with
                    // 0x000000 gives 0x7F7F7F, and two 0xFFFFFF give 0xFEFEFE.
                    c = ((colours[2 * k] >> 1) & 0x7F7F7F) + ((colours[2 * k + 1] >> 1) & 0x7F7F7F);
                    draw = index(2 * k, y) != 0 || index(2 * k + 1, y) != 0;
                } else {
                    if (k >= pic.width) break;
                    c = colours[k];
                    draw = index(k, y) != 0;
                }
                // A keyed layer skips a pixel with index 0, or a hires pair whose indices are both
                // 0. Columns past the picture's width are never written.
                if (!keyed || draw) fb[static_cast<size_t>(t) * 320 + k] = c;
            }
        }
    }
}

// The pointer's 11 × 11 cells: K is black, W white, G grey 0xA0A0A0, and '.' leaves the frame as
// it is.
const char* const kPointer[11] = {
    "KKKKKK.....", "KGGGGGK....", "KWWWWGK....", "KWWWGK.....", "KWWWWGK....", "KWWKWWGK...",
    ".KK.KWWGK..", ".....KWWGK.", "......KWWGK", ".......KWWK", "........K..",
};

// The composition rules step by step, on the engine state.
Frame model_compose(int px, int py) {
    Frame fb(FRAME_PIXELS, 0);
    // During the fade-out the old pictures are shown, otherwise the current ones. Layer 0 is drawn
    // opaque and layers 1 to 3 keyed.
    PicturePtr* set = engine.fade_phase == FADE_OUT ? engine.old_pictures : engine.pictures;
    for (int i = 0; i < 4; ++i) {
        if (set[i]) model_draw(*set[i], i > 0, fb);
    }
    // The pointer shows only when there is a current shot in input mode 0 and no fade. Each
    // pointer cell is one game pixel, two FrameBuffer rows high.
    if (engine.fade_phase == FADE_NONE && engine.current_shot &&
        engine.current_shot->input_mode == 0) {
        for (int j = 0; j < 11; ++j) {
            for (int i = 0; i < 11; ++i) {
                // long keeps px + i from overflowing when the position is at an INT32 extreme.
                long x = long{px} + i, y = long{py} + j;
                char cell = kPointer[j][i];
                if (cell == '.' || x < 0 || x > 319 || y < 0 || y > 199) continue;
                uint32_t c = cell == 'K' ? 0 : cell == 'W' ? 0xFFFFFF : 0xA0A0A0;
                fb[2 * y * 320 + x] = c;
                fb[(2 * y + 1) * 320 + x] = c;
            }
        }
    }
    // Each channel drops to 6 bits, loses the level, and is scaled back by 255 / 63, so 0xFF at
    // level 1 gives 62 × 255 / 63 = 250 = 0xFA. Levels above 63 act as 63. Level 0 or below is
    // skipped, which keeps bits the round trip would change: 0xFE becomes 63 and then 0xFF.
    if (engine.fade_phase != FADE_NONE && engine.fade_level > 0) {
        int level = std::min(engine.fade_level, 63);
        for (uint32_t& c : fb) {
            uint32_t out = 0;
            for (int shift : {16, 8, 0}) {
                int v = static_cast<int>((c >> shift) & 0xFF) / 4 - level;
                if (v < 0) v = 0;
                out |= static_cast<uint32_t>(v * 255 / 63) << shift;
            }
            c = out;
        }
    }
    return fb;
}

// Reports the first differing pixel.
void expect_same_frame(const Frame& got, const Frame& want) {
    // Stops at the first differing pixel, so a wrong frame gives one message instead of one per
    // pixel. A failed size check leaves only this function.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            ADD_FAILURE() << "pixel (" << i % 320 << ", " << i / 320 << "): got " << std::hex
                          << got[i] << ", want " << want[i];
            return;
        }
    }
}

// Resets the global engine before and after each test, since frame_compose and model_compose both
// read it.
class EngineReset : public testing::Test {
  protected:
    void SetUp() override { engine_reset(); }
    void TearDown() override { engine_reset(); }
};

// The widths straddle byte boundaries, and the depths cover every plane count from 1 to 8. Plane
// set 1 is replaced with a second image, so the loop checks set 0, flips, then checks set 1.
// Values are compared masked to the depth, because only that many planes are stored.
TEST(PictureDraw, PlanarToChunkyForEveryWidthAndDepth) {
    std::mt19937 rng(21);
    const int widths[] = {1, 7, 8, 9, 15, 16, 17, 127, 128, 129, 255, 320, 336, 639, 640, 2048};
    for (int depth = 1; depth <= 8; ++depth) {
        for (int w : widths) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(depth) + " planes");
            IndexedImage img = random_image(w, 3, rng), other = random_image(w, 3, rng);
            PicturePtr pic = make_picture(img, depth, random_palette(rng));
            ASSERT_NE(pic, nullptr);
            pic->planes[1] = planar_planes(other, depth);
            for (const IndexedImage* shown : {&img, &other}) {
                picture_update_pixels(pic.get());
                EXPECT_TRUE(pic->pixels_valid);
                for (size_t i = 0; i < shown->pixels.size(); ++i) {
                    ASSERT_EQ(pic->pixels[i], shown->pixels[i] & ((1 << depth) - 1))
                        << "pixel " << i;
                }
                picture_flip(pic.get());
            }
        }
    }
}

// last_row and last_column bound what picture_draw writes: smaller pictures leave the rest of the
// frame alone, and larger ones are cut to 320 × 400. The 640-wide and 400-high cases without CAMG
// show that size alone makes a picture hires or interlaced.
TEST(PictureDraw, LayoutsBySizeAndFlags) {
    std::mt19937 rng(4);
    struct Case {
        const char* name;
        int width, height;
        std::optional<uint32_t> camg;
        int last_row, last_column;  // last FrameBuffer row and column written
    };
    const Case cases[] = {
        {"320x200 fills each row twice", 320, 200, std::nullopt, 399, 319},
        {"320x256 loses rows 200 on", 320, 256, std::nullopt, 399, 319},
        {"320x400 fills each row once", 320, 400, std::nullopt, 399, 319},
        {"320x100 interlaced by CAMG", 320, 100, 0x4, 99, 319},
        {"640 wide is averaged by pairs", 640, 200, std::nullopt, 399, 319},
        {"639 wide hires fills columns 0 to 318", 639, 200, 0x8000, 399, 318},
        {"639 wide without hires shows 320 columns", 639, 200, std::nullopt, 399, 319},
        {"336 wide shows its columns 0 to 319", 336, 200, std::nullopt, 399, 319},
        {"100 wide leaves the other columns", 100, 200, std::nullopt, 399, 99},
        {"640x400 hires interlaced", 640, 400, std::nullopt, 399, 319},
        {"1 wide hires draws nothing", 1, 5, 0x8000, -1, -1},
        {"2048x2048", 2048, 2048, std::nullopt, 399, 319},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr pic =
            make_picture(random_image(c.width, c.height, rng), 8, random_palette(rng), c.camg);
        ASSERT_NE(pic, nullptr);
        for (bool keyed : {false, true}) {
            // No 24-bit palette colour has a non-zero top byte, so this value marks pixels left
            // undrawn.
            auto fb = filled_frame(0xFF000001);  // marks pixels that were not drawn
            Frame want(FRAME_PIXELS, 0xFF000001);
            if (keyed) {
                picture_draw_keyed(pic.get(), fb.get());
            } else {
                picture_draw(pic.get(), fb.get());
            }
            model_draw(*pic, keyed, want);
            expect_same_frame(frame_of(*fb), want);
            // Keyed drawing skips random index-0 pixels, so only the opaque draw is checked for
            // coverage.
            if (keyed) continue;
            for (int r = 0; r < FRAME_HEIGHT; ++r) {
                for (int k = 0; k < FRAME_WIDTH; ++k) {
                    bool drawn = fb->pixels[r * FRAME_WIDTH + k] != 0xFF000001;
                    ASSERT_EQ(drawn, r <= c.last_row && k <= c.last_column) << k << "," << r;
                }
            }
        }
    }
}

// 0x030303 and 0x010101 halve to 0x010101 and 0, which sum to 0x010101, and two 0x010000 halve to
// 0 each. Indices start at 1, and 640 wide is hires without any CAMG, as the assertion checks.
TEST(PictureDraw, HiresPairsUseTheExactAverage) {
    // Pairs of colours and the FrameBuffer pixel they make: each half loses its lowest bit.
    struct Case {
        uint32_t a, b, want;
    };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 0x7F7F7F}, {0x030303, 0x010101, 0x010101},
        {0xFFFFFF, 0xFFFFFF, 0xFEFEFE}, {0x102030, 0x302010, 0x202020},
        {0x010000, 0x010000, 0x000000},
    };
    IndexedImage img(640, 1);
    std::vector<uint32_t> pal(256, 0);
    for (int k = 0; k < 5; ++k) {
        pal[2 * k + 1] = cases[k].a;
        pal[2 * k + 2] = cases[k].b;
        img.set(2 * k, 0, static_cast<uint8_t>(2 * k + 1));
        img.set(2 * k + 1, 0, static_cast<uint8_t>(2 * k + 2));
    }
    PicturePtr pic = make_picture(img, 8, pal);
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pic->hires);
    auto fb = std::make_unique<FrameBuffer>();
    picture_draw(pic.get(), fb.get());
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(fb->pixels[k], cases[k].want) << "pair " << k;
        // Row FRAME_WIDTH is the doubled copy of picture row 0.
        EXPECT_EQ(fb->pixels[FRAME_WIDTH + k], cases[k].want) << "pair " << k;
    }
}

// The pointer's columns are clipped to the frame before a row is touched: at x = 319 one
// column is left, at 320 none.
TEST(PointerClip, ColumnsInsideTheFrame) {
    struct Case {
        int32_t x;
        int32_t first, last;
    };
    const Case cases[] = {
        {-11, 0, 0}, {-10, 10, 11}, {-1, 1, 11}, {0, 0, 11},  {309, 0, 11},      {310, 0, 10},
        {318, 0, 2}, {319, 0, 1},   {320, 0, 0}, {321, 0, 0}, {INT32_MIN, 0, 0}, {INT32_MAX, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // first and last bound the pointer columns that land in the frame, with last exclusive. At
        // x = -10 only column 10 shows, at 310 columns 0 to 9, and at -11 or 320 the range is
        // empty.
        PointerColumns p = pointer_columns(c.x);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.last, c.last);
    }
    // Composed at the right edge: only column 319 shows the pointer's first column (black),
    // in game rows 0 to 5, and every other pixel keeps the white picture.
    PicturePtr white = make_picture(IndexedImage(320, 200), 1, {0xFFFFFF, 0});
    // Every pixel is index 0, whose entry is white, drawn as the opaque main layer.
    ASSERT_NE(white, nullptr);
    for (int32_t x : {319, 320}) {
        SCOPED_TRACE(x);
        FrameLayers layers;
        layers.pictures[0] = white.get();
        layers.pointer_shown = true;
        layers.pointer_x = x;
        layers.pointer_y = 0;
        auto fb = std::make_unique<FrameBuffer>();
        compose_layers(fb.get(), layers);
        for (int32_t row = 0; row < FRAME_HEIGHT; ++row) {
            for (int32_t col = 0; col < FRAME_WIDTH; ++col) {
                // Pointer column 0 is K in rows 0 to 5 and '.' below, and each game row covers two
                // FrameBuffer rows.
                const bool pointer = x == 319 && col == 319 && row / 2 < 6;
                ASSERT_EQ(fb->pixels[row * FRAME_WIDTH + col], pointer ? 0u : 0xFFFFFFu)
                    << "(" << col << ", " << row << ")";
            }
        }
    }
}

// The key is the index, not the colour: index 5 is black and still covers. In a hires pair, index
// 0 is skipped only when both indices are 0. Pair (0, 5) gives 0x010203 halved, 0x008101, plus
// black's 0.
TEST(PictureDraw, KeyedDrawingSkipsIndexZero) {
    struct Case {
        const char* name;
        int width;
        std::vector<uint8_t> row;   // overlay indices
        std::vector<bool> covered;  // FrameBuffer columns the overlay writes
    };
    const Case cases[] = {
        {"index 0 shows what is below",
         16,
         {0, 5, 0, 1, 1, 0},
         {false, true, false, true, true, false}},
        {"index 5 with a black colour covers", 16, {5, 5}, {true, true}},
        {"hires pair drawn when either index is not 0",
         640,
         {0, 0, 0, 5, 5, 0, 5, 5},
         {false, true, true, true}},
    };
    std::vector<uint32_t> pal(256, 0x445566);
    pal[0] = 0x010203;
    pal[5] = 0x000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedImage img(c.width, 1);
        for (size_t x = 0; x < c.row.size(); ++x)
            img.set(static_cast<int>(x), 0, c.row[x]);
        PicturePtr pic = make_picture(img, 8, pal);
        ASSERT_NE(pic, nullptr);
        auto fb = filled_frame(0xABCDEF);
        picture_draw_keyed(pic.get(), fb.get());
        for (size_t k = 0; k < c.covered.size(); ++k) {
            for (int r : {0, 1}) {
                uint32_t got = fb->pixels[r * FRAME_WIDTH + k];
                EXPECT_EQ(got != 0xABCDEF, c.covered[k]) << "column " << k << " row " << r;
            }
        }
        if (c.width == 640) {
            // Pair (0, 5): both colours enter the average, index 0's included.
            EXPECT_EQ(fb->pixels[1], ((0x010203u >> 1) & 0x7F7F7F) + 0);
        } else {
            EXPECT_EQ(fb->pixels[1], 0x000000u);
        }
    }
}

// Depth 6 with CAMG 0x800 is hold-and-modify. Value 20 sets blue to 4 × 0x11 = 0x44, so entry 0's
// 0x123456 becomes 0x123444. In the second case, 0x2F sets red to 0xFF, 0x3A green to 0xAA, 0x11
// blue to 0x11, 3 loads 0xA0B0C0, and 0x30 clears green.
TEST(PictureDraw, HoldAndModify) {
    std::vector<uint32_t> pal(64, 0);
    pal[0] = 0x123456;
    pal[3] = 0xA0B0C0;
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        {"value 20 replaces the blue of entry 0", {20}, {0x123444}},
        {"each group changes its channel",
         {0x2F, 0x3A, 0x11, 3, 0x30},
         {0xFF3456, 0xFFAA56, 0xFFAA11, 0xA0B0C0, 0xA000C0}},
        {"plain values take the palette", {3, 0, 3}, {0xA0B0C0, 0x123456, 0xA0B0C0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedImage img(16, 2);
        for (size_t x = 0; x < c.row.size(); ++x) {
            img.set(static_cast<int>(x), 0, c.row[x]);
            img.set(static_cast<int>(x), 1, c.row[x]);
        }
        img.set(0, 0, c.row[0]);
        PicturePtr pic = make_picture(img, 6, pal, 0x800);
        ASSERT_NE(pic, nullptr);
        ASSERT_TRUE(pic->ham);
        auto fb = std::make_unique<FrameBuffer>();
        picture_draw(pic.get(), fb.get());
        // Both picture rows start again from entry 0.
        for (int r : {0, 1, 2, 3}) {
            for (size_t x = 0; x < c.colours.size(); ++x) {
                EXPECT_EQ(fb->pixels[r * FRAME_WIDTH + x], c.colours[x]) << x << "," << r;
            }
        }
    }

    // A HAM picture of another depth is shown indexed; hires HAM averages the held colours.
    std::mt19937 rng(9);
    // Depth 7 with the same CAMG is not HAM. The 640-wide case checks that held colours are
    // averaged by pairs.
    for (auto [width, depth] : {std::pair{320, 6}, {640, 6}, {320, 7}}) {
        SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(depth) + " planes");
        PicturePtr pic =
            make_picture(random_image(width, 30, rng, 64), depth, random_palette(rng), 0x800);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->ham, depth == 6);
        auto fb = std::make_unique<FrameBuffer>();
        Frame want(FRAME_PIXELS, 0);
        picture_draw(pic.get(), fb.get());
        model_draw(*pic, false, want);
        expect_same_frame(frame_of(*fb), want);
    }
}

// Drawing must follow each state change of an animation. A delta applied to the back plane set
// brings its palette at once while the front set stays shown, a flip swaps the sets, a palette can
// change in place, and a rewind returns to the first frame. The second step repeats image b with
// only a new palette, and frame_count counts the two deltas.
TEST(PictureDraw, FollowsFlipsAndPaletteChanges) {
    std::mt19937 rng(13);
    IndexedImage a = random_image(320, 200, rng), b = random_image(320, 200, rng);
    AnimContent content;
    content.first.image = a;
    content.first.palette = random_palette(rng);
    content.steps.push_back({b, 1, random_palette(rng)});
    content.steps.push_back({b, 1, random_palette(rng)});  // palette only
    PicturePtr pic = load(anim_file(content));
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->frame_count, 2);

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (bool keyed : {false, true}) {
            auto fb = std::make_unique<FrameBuffer>();
            Frame want(FRAME_PIXELS, 0);
            if (keyed) {
                picture_draw_keyed(pic.get(), fb.get());
            } else {
                picture_draw(pic.get(), fb.get());
            }
            model_draw(*pic, keyed, want);
            expect_same_frame(frame_of(*fb), want);
        }
    };
    check("first frame");
    picture_rewind(pic.get());
    picture_apply_frame(pic.get(), 0);  // new palette at once, pixels on the back set
    check("palette of frame 1 over frame 0");
    picture_flip(pic.get());
    check("after the flip");
    picture_apply_frame(pic.get(), 1);
    check("palette of frame 2");
    // Image b is the shown frame at this point, so changing the entry of its pixel (0, 0) must
    // change the drawn frame.
    pic->palette[b.at(0, 0)] ^= 0x0F0F0F;
    check("palette changed in place");
    picture_rewind(pic.get());
    check("after the rewind");
}

// The frame is prefilled with 0x777777 while model_compose starts from black, so frame_compose
// must clear whatever no layer covers. The layers mix sizes, hires, interlace and shares of
// see-through pixels. The pointer position (-3, 192) is cut on the left and at the bottom.
TEST_F(EngineReset, ComposeDrawsTheLayersOfThePhase) {
    std::mt19937 rng(17);
    auto layer = [&](int w, int h, int zero_share, std::optional<uint32_t> camg = std::nullopt) {
        return make_picture(random_image(w, h, rng, 256, zero_share), 8, random_palette(rng), camg);
    };
    struct Case {
        const char* name;
        FadePhase phase;
        int fade_level;
    };
    const Case cases[] = {
        {"no fade", FADE_NONE, 0},
        {"fading out shows the old pictures", FADE_OUT, 0},
        {"fading in shows the current pictures", FADE_IN, 0},
        {"level 7 while fading out", FADE_OUT, 7},
        {"level 40 while fading in", FADE_IN, 40},
        {"a level without a fade does nothing", FADE_NONE, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_reset();
        engine.current_shot = std::make_unique<Shot>();
        engine.pictures[0] = layer(320, 200, 0);
        engine.pictures[1] = layer(200, 120, 60);
        engine.pictures[2] = layer(640, 50, 70);
        engine.pictures[3] = layer(320, 400, 90);  // interlaced over a doubled main picture
        engine.old_pictures[0] = layer(336, 256, 0);
        engine.old_pictures[2] = layer(100, 300, 50, 0x4);
        engine.fade_phase = c.phase;
        engine.fade_level = c.fade_level;
        for (auto [x, y] : {std::pair{100, 50}, {-3, 192}}) {
            auto fb = filled_frame(0x777777);
            frame_compose(fb.get(), x, y);
            expect_same_frame(frame_of(*fb), model_compose(x, y));
        }
    }
}

// frame_compose keeps what it composed while nothing changes; every change below must show
// in the next frame.
TEST_F(EngineReset, ComposeFollowsEveryChange) {
    std::mt19937 rng(23);
    auto layer = [&](int w, int h, int zero_share, std::optional<uint32_t> camg = std::nullopt) {
        return make_picture(random_image(w, h, rng, 256, zero_share), 8, random_palette(rng), camg);
    };
    auto animation = [&]() {
        AnimContent content;
        content.first.image = random_image(320, 200, rng);
        content.first.palette = random_palette(rng);
        content.steps.push_back({random_image(320, 200, rng), 1, random_palette(rng)});
        content.steps.push_back({random_image(320, 200, rng), 1, std::nullopt});
        PicturePtr pic = load(anim_file(content));
        EXPECT_NE(pic, nullptr);
        return pic;
    };
    engine.current_shot = std::make_unique<Shot>();
    engine.pictures[0] = animation();
    engine.pictures[1] = layer(320, 200, 70);
    engine.pictures[2] = layer(150, 100, 40);
    engine.old_pictures[0] = layer(320, 200, 0);
    engine.old_pictures[3] = layer(640, 200, 50);
    picture_rewind(engine.pictures[0].get());

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first frame", [] {}},
        {"nothing changed", [] {}},
        {"pointer moved", [] {}},
        {"delta applied to the back set, with its palette",
         [] { picture_apply_frame(engine.pictures[0].get(), 0); }},
        {"main picture flipped", [] { picture_flip(engine.pictures[0].get()); }},
        {"next delta and flip",
         [] {
             picture_apply_frame(engine.pictures[0].get(), 1);
             picture_flip(engine.pictures[0].get());
         }},
        {"main palette changed in place", [] { engine.pictures[0]->palette[17] ^= 0x102030; }},
        {"overlay palette changed in place", [] { engine.pictures[2]->palette[200] ^= 0x010101; }},
        {"overlay removed", [] { engine.pictures[1].reset(); }},
        {"overlay added", [&] { engine.pictures[3] = layer(200, 180, 30); }},
        {"interlaced overlay added", [&] { engine.pictures[1] = layer(320, 400, 80); }},
        {"interlaced overlay removed", [] { engine.pictures[1].reset(); }},
        {"main picture replaced by a new one", [&] { engine.pictures[0] = layer(320, 200, 0); }},
        {"main picture freed and another loaded",
         [&] {
             engine.pictures[0].reset();
             engine.pictures[0] = layer(320, 200, 0);
         }},
        {"main picture removed", [] { engine.pictures[0].reset(); }},
        {"fading out shows the old pictures",
         [] {
             engine.fade_phase = FADE_OUT;
             engine.fade_level = 3;
         }},
        {"old overlay flipped shows its other set",
         [&] {
             Picture* pic = engine.old_pictures[3].get();
             pic->planes[1] = planar_planes(random_image(640, 200, rng), 8);
             picture_flip(pic);
         }},
        {"fading in shows the current pictures",
         [] {
             engine.fade_phase = FADE_IN;
             engine.fade_level = 60;
         }},
        {"fade over", [] { engine.fade_phase = FADE_NONE; }},
    };
    // One FrameBuffer is reused for every step, so anything frame_compose keeps between calls must
    // give way to each change. The pointer also moves 7 columns on every step.
    auto fb = std::make_unique<FrameBuffer>();
    int x = 10;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        x += 7;
        frame_compose(fb.get(), x, 20);
        expect_same_frame(frame_of(*fb), model_compose(x, 20));
    }
}

// Without a shot there is no pointer, so the frame is all black. With only a shot, the pointer is
// drawn over black. Overlays without a main picture are drawn keyed over black.
TEST_F(EngineReset, ComposeWithMissingLayers) {
    std::mt19937 rng(19);
    struct Case {
        const char* name;
        bool shot;
        bool layers[4];
    };
    const Case cases[] = {
        {"nothing at all: black", false, {false, false, false, false}},
        {"only a shot: black and the pointer", true, {false, false, false, false}},
        {"overlays without a main picture", true, {false, true, false, true}},
        {"main picture only", true, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_reset();
        if (c.shot) engine.current_shot = std::make_unique<Shot>();
        for (int i = 0; i < 4; ++i) {
            if (c.layers[i]) {
                engine.pictures[i] = make_picture(random_image(150 + 40 * i, 90, rng, 256, 50), 8,
                                                  random_palette(rng));
            }
        }
        auto fb = filled_frame(0x777777);
        frame_compose(fb.get(), 30, 40);
        expect_same_frame(frame_of(*fb), model_compose(30, 40));
        if (!c.shot) {
            Frame black(FRAME_PIXELS, 0);
            expect_same_frame(frame_of(*fb), black);
        }
    }
}

// No pointer cell has the background colour 0x213141, so every other pixel must lie inside the
// pointer's box and match its cell. cells counts the non-'.' cells inside the frame. At (315, 195)
// that is the 5 × 5 top-left corner, all 25 filled. At (-5, -5) it is the 6 × 6 bottom-right
// corner, with 3, 4, 5, 5, 4 and 1 cells per row, 22 in all.
TEST_F(EngineReset, PointerShapeAndClipping) {
    struct Case {
        const char* name;
        int x, y;
        int input_mode;
        FadePhase phase;
        int cells;  // pointer pixels drawn (each in two FrameBuffer rows)
    };
    const Case cases[] = {
        {"whole pointer", 0, 0, 0, FADE_NONE, 63},
        {"bottom-right corner", 315, 195, 0, FADE_NONE, 25},
        {"half above and left", -5, -5, 0, FADE_NONE, 22},
        {"off the frame", 320, 0, 0, FADE_NONE, 0},
        {"far away", -2147483647 - 1, 2147483647, 0, FADE_NONE, 0},
        {"far away the other way", 2147483647, -2147483647 - 1, 0, FADE_NONE, 0},
        {"input mode hides it", 10, 10, 1, FADE_NONE, 0},
        {"fading out hides it", 10, 10, 0, FADE_OUT, 0},
        {"fading in hides it", 10, 10, 0, FADE_IN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_reset();
        engine.current_shot = std::make_unique<Shot>();
        engine.current_shot->input_mode = c.input_mode;
        engine.fade_phase = c.phase;
        // A grey-blue background tells the pointer's black cells apart.
        std::vector<uint32_t> pal(256, 0x213141);
        engine.pictures[0] = make_picture(IndexedImage(320, 200), 1, pal);
        engine.old_pictures[0] = make_picture(IndexedImage(320, 200), 1, pal);
        auto fb = std::make_unique<FrameBuffer>();
        frame_compose(fb.get(), c.x, c.y);
        int drawn = 0;
        for (int r = 0; r < FRAME_HEIGHT; ++r) {
            for (int k = 0; k < FRAME_WIDTH; ++k) {
                uint32_t got = fb->pixels[r * FRAME_WIDTH + k];
                if (got == 0x213141) continue;
                ++drawn;
                long i = k - long{c.x}, j = r / 2 - long{c.y};
                ASSERT_TRUE(i >= 0 && i < 11 && j >= 0 && j < 11) << k << "," << r;
                char cell = kPointer[j][i];
                uint32_t want = cell == 'K' ? 0 : cell == 'W' ? 0xFFFFFF : 0xA0A0A0;
                ASSERT_NE(cell, '.');
                ASSERT_EQ(got, want) << k << "," << r;
            }
        }
        EXPECT_EQ(drawn, 2 * c.cells);
    }
}

// Red takes every value, and green every value in reverse. Blue also takes all 256, since
// multiplying by the odd 37 modulo 256 is a permutation. Entry 0 is replaced by white for the
// single-pixel checks, where level 6 gives 57 × 255 / 63 = 230 = 0xE6.
TEST_F(EngineReset, FadeLevels) {
    // Every 8-bit channel value, in each channel.
    IndexedImage img(256, 1);
    std::vector<uint32_t> pal(256);
    for (int i = 0; i < 256; ++i) {
        img.set(i, 0, static_cast<uint8_t>(i));
        pal[i] = (static_cast<uint32_t>(i) << 16) | ((255u - i) << 8) | ((i * 37u + 11) & 0xFF);
    }
    struct Case {
        const char* name;
        FadePhase phase;
        int level;
        uint32_t white;  // what colour 0xFFFFFF becomes
    };
    const Case cases[] = {
        {"level 0 fading in keeps every bit", FADE_IN, 0, 0xFFFFFF},
        {"level 1", FADE_IN, 1, 0xFAFAFA},
        {"level 6", FADE_OUT, 6, 0xE6E6E6},
        {"level 62", FADE_IN, 62, 0x040404},
        {"level 63 is black", FADE_OUT, 63, 0},
        {"level 64 is black", FADE_IN, 64, 0},
        {"level 1000 is black", FADE_IN, 1000, 0},
        {"negative level does nothing", FADE_IN, -5, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_reset();
        engine.fade_phase = c.phase;
        engine.fade_level = c.level;
        std::vector<uint32_t> with_white = pal;
        with_white[0] = 0xFFFFFF;
        // A fade-out draws old_pictures, so the picture goes into whichever set the phase shows.
        PicturePtr pic = make_picture(img, 8, with_white);
        (c.phase == FADE_OUT ? engine.old_pictures : engine.pictures)[0] = std::move(pic);
        auto fb = std::make_unique<FrameBuffer>();
        frame_compose(fb.get(), 0, 0);
        EXPECT_EQ(fb->pixels[0], c.white);
        EXPECT_EQ(fb->pixels[FRAME_WIDTH], c.white);
        expect_same_frame(frame_of(*fb), model_compose(0, 0));
    }

    // Every level against every channel value.
    for (int level = 1; level <= 63; ++level) {
        SCOPED_TRACE(level);
        engine_reset();
        engine.fade_phase = FADE_IN;
        engine.fade_level = level;
        engine.pictures[0] = make_picture(img, 8, pal);
        auto fb = std::make_unique<FrameBuffer>();
        frame_compose(fb.get(), 0, 0);
        expect_same_frame(frame_of(*fb), model_compose(0, 0));
    }
}

// Null pictures are ignored and leave the frame untouched.
TEST(PictureDraw, NullArgumentsDoNothing) {
    auto fb = filled_frame(0x123456);
    picture_draw(nullptr, fb.get());
    picture_draw_keyed(nullptr, fb.get());
    EXPECT_EQ(fb->pixels[0], 0x123456u);
}

}  // namespace
