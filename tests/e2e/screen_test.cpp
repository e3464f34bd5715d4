// The window on real screen sizes under a window manager (Xvfb with openbox): it fits the
// screen with its frame, sharp scaling draws every game row equally high, and fullscreen still
// toggles.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "support/display.h"

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A start shot of game rows alternately white and black.
void write_striped_game(const TempDir& game) {
    IlbmContent stripes;
    stripes.image = IndexedImage(320, 200, 0);
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 320; ++x)
            stripes.image.set(x, y, 1);
    stripes.depth = 1;
    stripes.palette = std::vector<uint32_t>{0x000000, 0xFFFFFF};
    write_file(game / "KESP/STRIPES.ILBM", ilbm_file(stripes));
    DraftShot start;
    start.graphics.picture = "stripes.ilbm";
    start.input_mode = 1;  // no pointer
    write_file(game / "STARTSHOT", dtv3_shot(start));
}

// The number after `key` in xwininfo's output.
int field(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

class Screen : public testing::TestWithParam<std::pair<int, int>>, protected WindowRig {
  protected:
    void SetUp() override {
        if (std::string why =
                missing({"Xvfb", "xdotool", "openbox", "xwd", "xwininfo", "xwdtopnm"});
            !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(open(GetParam().first, GetParam().second, true)) << "Xvfb did not start";
        write_striped_game(game);
    }

    std::string start(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--nosound"};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string id = display->start_player(player_spec(args), player);
        if (id.empty()) {
            ProcessResult r = player->finish();
            ADD_FAILURE() << "no window; the player ended with " << r.status << ": " << r.err;
        }
        // Placed and drawn: the window manager has framed the window and its place and size
        // have stopped changing (a loaded machine may take a while).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        Rect last{-1, -1, -1, -1};
        int same = 0;
        while (!id.empty() && same < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const Rect now = client(id);
            const bool framed = frame_extents(id).size() == 4;
            same =
                framed && now.x == last.x && now.y == last.y && now.w == last.w && now.h == last.h
                    ? same + 1
                    : 0;
            last = now;
        }
        return id;
    }

    // The client area on the screen, and the frame around it.
    Rect client(const std::string& window) {
        const std::string info = display->run({"xwininfo", "-id", window});
        return {field(info, "Absolute upper-left X:"), field(info, "Absolute upper-left Y:"),
                field(info, "Width:"), field(info, "Height:")};
    }
    std::vector<int> frame_extents(const std::string& window) {
        const std::string text = display->run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
        std::vector<int> v;
        const size_t eq = text.find('=');
        if (eq == std::string::npos) return v;
        std::stringstream in(text.substr(eq + 1));
        std::string part;
        while (std::getline(in, part, ','))
            v.push_back(std::atoi(part.c_str()));
        return v;  // left, right, top, bottom
    }

    // The grey levels of column `x` of the screen (red channel of an xwd screenshot).
    std::vector<int> screen_column(int x) {
        const std::string ppm = work / "screen.ppm";
        display->run({"sh", "-c", "xwd -root -silent | xwdtopnm > '" + ppm + "' 2>/dev/null"});
        const Bytes b = read_file(ppm);
        std::vector<int> column;
        int w = 0, h = 0, max = 0, n = 0;
        if (std::sscanf(reinterpret_cast<const char*>(b.data()), "P6 %d %d %d%n", &w, &h, &max,
                        &n) != 3)
            return column;
        // Samples of one byte, or of two (big-endian) when the largest value passes 255.
        const size_t bytes = max > 255 ? 2 : 1;
        const size_t data = static_cast<size_t>(n) + 1;
        if (b.size() < data + static_cast<size_t>(w) * h * 3 * bytes) return column;
        for (int y = 0; y < h; ++y)
            column.push_back(b[data + (static_cast<size_t>(y) * w + x) * 3 * bytes]);
        return column;
    }

    void quit(const std::string& window) {
        display->keys(window, {"ctrl+Escape"}, 0);
        ProcessResult r = player->finish();
        EXPECT_EQ(r.status, 0) << r.err;
        // The window was gone before the keys were let go: let go of them for the next run.
        display->xdotool({"keyup", "ctrl+Escape"});
    }
};

TEST_P(Screen, TheWindowAndItsFrameLieInsideTheScreen) {
    const auto [screen_w, screen_h] = GetParam();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--square"}}) {
        SCOPED_TRACE(args.empty() ? "4:3" : args[0]);
        const std::string window = start(args);
        ASSERT_FALSE(window.empty());
        const Rect r = client(window);
        const std::vector<int> f = frame_extents(window);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_GT(f[2], 0);  // a title bar
        EXPECT_GE(r.x - f[0], 0);
        EXPECT_GE(r.y - f[2], 0);
        EXPECT_LE(r.x + r.w + f[1], screen_w);
        EXPECT_LE(r.y + r.h + f[3], screen_h);
        // The game's own size when it fits, else the largest of the same shape.
        const int want_h = args.empty() ? 960 : 800;
        if (want_h + f[2] + f[3] <= screen_h) {
            EXPECT_EQ(r.w, 1280);
            EXPECT_EQ(r.h, want_h);
        } else {
            EXPECT_EQ(r.h + f[2] + f[3], screen_h);
            EXPECT_NEAR(r.w * want_h, r.h * 1280, 1280);
        }
        quit(window);
    }
}

// Each white game row's height along a column: its pure white pixels plus the share of white
// in the blended pixels at its edges. Also the most blended pixels seen between two rows.
struct Rows {
    std::vector<double> heights;
    int most_blended = 0;
};

Rows measure_rows(const std::vector<int>& column, int top, int bottom) {
    Rows rows;
    double run = 0;
    int blended = 0;
    bool in_white = false;
    for (int y = top; y < bottom; ++y) {
        const int v = column[static_cast<size_t>(y)];
        if (v == 0) {
            if (in_white) rows.heights.push_back(run);
            in_white = false;
            run = 0;
            rows.most_blended = std::max(rows.most_blended, blended);
            blended = 0;
        } else {
            in_white = true;
            run += v / 255.0;
            if (v < 255) ++blended;
            if (v == 255) {
                rows.most_blended = std::max(rows.most_blended, blended);
                blended = 0;
            }
        }
    }
    // The rows cut by the edges of the measured span do not count.
    if (rows.heights.size() > 2) rows.heights.erase(rows.heights.begin());
    return rows;
}

TEST_P(Screen, SharpScalingDrawsEveryGameRowEquallyHigh) {
    for (const char* mode : {"nearest", "sharp"}) {
        SCOPED_TRACE(mode);
        const std::string window = start({"--scale", mode});
        ASSERT_FALSE(window.empty());
        const Rect r = client(window);
        const std::vector<int> column = screen_column(r.x + r.w / 2);
        ASSERT_FALSE(column.empty());
        // The picture fills the client's height (4:3 letterboxing is at the sides, if any);
        // skip a few rows at each end.
        const Rows rows = measure_rows(column, r.y + 8, r.y + r.h - 8);
        ASSERT_GT(rows.heights.size(), 80u);
        const auto [lo, hi] = std::minmax_element(rows.heights.begin(), rows.heights.end());
        const double game_row = r.h / 200.0;
        if (std::string(mode) == "nearest") {
            // Whole pixels, some rows one higher than others (unless the scale is whole).
            EXPECT_EQ(rows.most_blended, 0);
            if (game_row != static_cast<int>(game_row)) {
                EXPECT_NEAR(*hi - *lo, 1.0, 1e-9);
            }
        } else {
            EXPECT_LE(rows.most_blended, 1);
            EXPECT_LT(*hi - *lo, 0.6) << *lo << " to " << *hi;
            EXPECT_NEAR(*lo, game_row, 0.5);
        }
        quit(window);
    }
}

TEST_P(Screen, FullscreenTogglesToTheWholeScreenAndBack) {
    const auto [screen_w, screen_h] = GetParam();
    const std::string window = start({});
    ASSERT_FALSE(window.empty());
    const Rect before = client(window);
    // The client area once it has the size `w` × `h`, or after 10 s.
    auto settle = [&](int w, int h) {
        Rect now = client(window);
        for (int i = 0; i < 50 && (now.w != w || now.h != h); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            now = client(window);
        }
        return now;
    };
    display->keys(window, {"F11"}, 0);
    const Rect full = settle(screen_w, screen_h);
    EXPECT_EQ(full.w, screen_w);
    EXPECT_EQ(full.h, screen_h);
    display->keys(window, {"alt+Return"}, 0);
    const Rect after = settle(before.w, before.h);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
    quit(window);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screen,
                         testing::Values(std::make_pair(1366, 768), std::make_pair(1920, 1080)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& p) {
                             return std::to_string(p.param.first) + "x" +
                                    std::to_string(p.param.second);
                         });

}  // namespace
