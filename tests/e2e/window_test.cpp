// The player in a window on a virtual X display, driven by mouse and keys through xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "support/display.h"
#include "support/png.h"

namespace {

namespace fs = std::filesystem;

// A game whose start shot answers every input with a different shot; button B leads back.
void write_game(const TempDir& game) {
    write_file(game / "KESP/WHITE.ILBM", white_screen_ilbm());
    DraftShot start;
    start.graphics.picture = "white.ilbm";
    start.events.push_back(hotspot(100, 80, 140, 120, {go_to("clicked")}));
    start.events.push_back(key_event(1, {go_to("viab")}));
    start.events.push_back(key_event(7, {go_to("five")}));  // key 5
    start.events.push_back(key_event(12, {go_to("escape")}));
    start.events.push_back(key_event(13, {go_to("enter")}));
    write_file(game / "STARTSHOT", dtv3_shot(start));
    for (const char* name : {"clicked", "viab", "five", "escape", "enter"}) {
        DraftShot leaf;
        leaf.graphics.picture = "white.ilbm";
        leaf.events.push_back(key_event(1, {go_to("startshot")}));
        write_file(game / (std::string("KESP/") + name), dtv3_shot(leaf));
    }
}

// The pixel at game position (x, y) of a screenshot, or 0xFFFFFFFF when unreadable.
uint32_t screenshot_pixel(const std::string& path, int x, int y) {
    DecodedPng d = decode_png(path);
    if (!d.ok || d.width != 320 || d.height != 400) return 0xFFFFFFFF;
    return d.pixels[static_cast<size_t>(2 * y) * d.width + x];
}

class Window : public testing::Test, protected WindowRig {
  protected:
    void SetUp() override {
        if (std::string why = missing({"Xvfb", "xdotool"}); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(open()) << "Xvfb did not start";
        write_game(game);
    }

    // Starts the player and waits for its window; returns the window id.
    std::string start(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--nosound", "--trace", "--nofade"};
        args.insert(args.end(), extra.begin(), extra.end());
        return start_window(player_spec(args));
    }
    void keys(const std::string& window, const std::vector<std::string>& names) {
        display->keys(window, names, 60);
    }
    std::string trace(const std::vector<std::string>& shots) {
        std::string out;
        for (const std::string& s : shots)
            out += "shot: " + s + "  [" +
                   (s == "startshot" ? game / "STARTSHOT" : game / ("KESP/" + s)) + "]\n";
        return out;
    }
};

TEST_F(Window, MouseAndKeysDriveTheGame) {
    std::string window = start({});
    ASSERT_FALSE(window.empty());
    // Window pixel (482, 482) is logical (241, 241): game (120, 100), inside the hotspot.
    display->xdotool({"mousemove", "--window", window, "482", "482", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    keys(window, {"b", "B", "b", "5", "b", "Escape", "b", "Return", "b"});
    keys(window, {"F12", "Right", "Right", "Down", "KP_5", "F12"});
    // Fullscreen and back: no Enter key reaches the game (the window may change size under
    // the pointer, which can move it, so these come last).
    keys(window, {"alt+Return", "F11", "ctrl+Escape"});
    ProcessResult r = player->finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, trace({"startshot", "clicked", "startshot", "viab", "startshot", "five",
                            "startshot", "escape", "startshot", "enter", "startshot"}) +
                         "screenshot: kesp000.png\nscreenshot: kesp001.png\n");
    // The pointer's corner cell is black on the white picture.
    EXPECT_EQ(screenshot_pixel(work / "kesp000.png", 120, 100), 0x000000u);
    EXPECT_EQ(screenshot_pixel(work / "kesp001.png", 120, 100), 0xFFFFFFu);
    EXPECT_EQ(screenshot_pixel(work / "kesp001.png", 124, 102), 0x000000u);
}

TEST_F(Window, SquarePixelsMapTheMouseWithTheirOwnHeight) {
    std::string window = start({"--square"});
    ASSERT_FALSE(window.empty());
    std::string geometry = display->xdotool({"getwindowgeometry", window});
    EXPECT_NE(geometry.find("1280x800"), std::string::npos) << geometry;
    // Window pixel (482, 402) is logical (241, 201): game (120, 100).
    display->xdotool({"mousemove", "--window", window, "482", "402", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    keys(window, {"ctrl+Escape"});
    ProcessResult r = player->finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, trace({"startshot", "clicked"}));
}

// Where the square and the 4:3 row mappings part: logical y 171 is game row 85 with square
// pixels (inside the hotspot's rows 80 to 120) and would be row 71 with the 4:3 divisor.
TEST_F(Window, SquarePixelsMapRowsWhereTheTwoHeightsPart) {
    std::string window = start({"--square"});
    ASSERT_FALSE(window.empty());
    display->xdotool({"mousemove", "--window", window, "482", "342", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    keys(window, {"ctrl+Escape"});
    ProcessResult r = player->finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, trace({"startshot", "clicked"}));
}

}  // namespace
