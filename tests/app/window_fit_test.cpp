/*
 * Checks window placement, sharp-scaling factors and redraw decisions. fit_window keeps the wanted
 * client size when it and the borders fit the usable area. Otherwise it shrinks to the largest
 * size of the same shape, and it centres the result. Each case is compared exactly and then
 * checked to lie inside the area.
 */
#include "app/window_fit.h"

#include <gtest/gtest.h>

#include "app/present.h"

namespace {

TEST(WindowFit, TheGameSizeWhenItFitsElseTheLargestOfItsShapeCentred) {
    struct Case {
        const char* name;
        int want_w, want_h;
        SDL_Rect usable;
        WindowBorders borders;
        WindowRect expect;
    };
    // Worked: on 1366×768 with borders of 20 top, 5 bottom and 1 on each side, the height room is
    // 768 − 25 = 743. The width is 743 × 4/3 = 990.67, giving 990. Then x = 1 + (1366 − 2 − 990) /
    // 2 = 188 and y = 20. When nothing fits, the result is a 1×1 window.
    const Case cases[] = {
        {"fits", 1280, 960, {0, 0, 1920, 1080 + 100}, {}, {320, 110, 1280, 960}},
        {"laptop, no frame", 1280, 960, {0, 0, 1366, 768}, {}, {171, 0, 1024, 768}},
        {"laptop with a title bar",
         1280,
         960,
         {0, 0, 1366, 768},
         {20, 1, 5, 1},
         {188, 20, 990, 743}},
        {"a panel on top", 1280, 960, {0, 32, 1366, 736}, {}, {192, 32, 981, 736}},
        {"1080 lines", 1280, 960, {0, 0, 1920, 1080}, {20, 1, 5, 1}, {320, 67, 1280, 960}},
        {"square pixels, too narrow", 1280, 800, {100, 0, 1000, 1200}, {}, {100, 287, 1000, 625}},
        {"second display", 1280, 800, {1920, 0, 1280, 1024}, {}, {1920, 112, 1280, 800}},
        {"frame larger than the screen", 1280, 960, {0, 0, 10, 10}, {20, 20, 20, 20}, {5, 5, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRect r = fit_window(c.want_w, c.want_h, c.usable, c.borders);
        EXPECT_EQ(r.x, c.expect.x);
        EXPECT_EQ(r.y, c.expect.y);
        EXPECT_EQ(r.w, c.expect.w);
        EXPECT_EQ(r.h, c.expect.h);
        // Frame and all inside the usable area (unless nothing fits at all).
        if (c.usable.w > 100) {
            EXPECT_GE(r.x - c.borders.left, c.usable.x);
            EXPECT_GE(r.y - c.borders.top, c.usable.y);
            EXPECT_LE(r.x + r.w + c.borders.right, c.usable.x + c.usable.w);
            EXPECT_LE(r.y + r.h + c.borders.bottom, c.usable.y + c.usable.h);
        }
    }
}

// The source frame is 320×400. For 1280×960, 1280/320 = 4 exactly, while 960/400 = 2.4 rounds up
// to 3. With a limit of 2048, height 6 would give 2400 rows, so 5 (2000 rows) is used.
TEST(SharpScaling, WholeFactorsNotBelowTheFinalScale) {
    struct Case {
        int out_w, out_h, limit;
        int fx, fy;
    };
    const Case cases[] = {
        {1280, 960, 0, 4, 3},      // 4 × 2.4: rows enlarged 3 times, then shrunk to 2.4
        {990, 743, 0, 4, 2},       // 3.09 × 1.86
        {640, 480, 0, 2, 2},       // 2 × 1.2
        {640, 400, 0, 2, 1},       // exact: no linear step
        {1920, 1440, 0, 6, 4},     // 6 × 3.6
        {200, 150, 0, 1, 1},       // smaller than the frame: only the linear step
        {2880, 2160, 2048, 6, 5},  // limited by the largest texture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
        int fx = 0, fy = 0;
        sharp_factors(320, 400, c.out_w, c.out_h, c.limit, c.limit, &fx, &fy);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
    }
}

// `forced` makes exactly one redraw happen, after which an unchanged frame needs none again. An
// exposed window needs a redraw; a moved one does not.
TEST(RedrawWatch, OnlyAChangedFrameOrAForcedOne) {
    RedrawWatch w;
    std::vector<uint32_t> frame(8, 0x123456);
    EXPECT_TRUE(redraw_needed(w, frame.data(), frame.size()));  // the first frame
    EXPECT_FALSE(redraw_needed(w, frame.data(), frame.size()));
    frame[7] = 0;
    EXPECT_TRUE(redraw_needed(w, frame.data(), frame.size()));
    EXPECT_FALSE(redraw_needed(w, frame.data(), frame.size()));
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_Event moved = exposed;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(event_needs_redraw(moved));
    ASSERT_TRUE(event_needs_redraw(exposed));
    w.forced = true;
    EXPECT_TRUE(redraw_needed(w, frame.data(), frame.size()));
    EXPECT_FALSE(redraw_needed(w, frame.data(), frame.size()));
}

}  // namespace
