// The windowed run in this process on SDL's dummy video driver: a gamepad made with SDL's
// virtual joysticks, files dropped on the window and the clock of a timer-driven game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/startup.h"
#include "app/startup_error.h"
#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "sound/cd.h"
#include "support/process.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits up to five seconds for `ready`.
bool wait_for(const std::function<bool()>& ready) {
    for (int i = 0; i < 500; ++i) {
        if (ready()) return true;
        pause_ms(10);
    }
    return false;
}

void write_white(const TempDir& game) {
    write_file(game / "KESP/WHITE.ILBM", white_screen_ilbm());
}

// A start shot with two thin hotspots at the right edge, Escape and its leaf shots, from which
// button B leads back.
void write_edge_game(const TempDir& game) {
    write_white(game);
    DraftShot start;
    start.graphics.picture = "white.ilbm";
    // A point on a polygon's right edge lies outside it: "right" holds game x 318 and 319,
    // "dpad" 310 to 317.
    start.events = {hotspot(318, 0, 330, 199, {go_to("right")}),
                    hotspot(310, 0, 318, 199, {go_to("dpad")}), key_event(12, {go_to("escape")})};
    write_file(game / "STARTSHOT", dtv3_shot(start));
    for (const char* name : {"right", "dpad", "escape"}) {
        DraftShot leaf;
        leaf.graphics.picture = "white.ilbm";
        leaf.events.push_back(key_event(1, {go_to("startshot")}));
        write_file(game / (std::string("KESP/") + name), dtv3_shot(leaf));
    }
}

// Runs the player in a window in this process while `drive` runs on a thread of its own;
// returns what the player wrote to standard error.
std::string play_in_window(const std::vector<std::string>& args,
                           const std::function<void(Options&)>& adjust,
                           const std::function<void()>& drive, int* status) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver's window never has the keyboard focus, without which SDL ignores
    // gamepads.
    SDL_setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::vector<const char*> argv = {"vornex"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    Options options;
    EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data(), &options),
              CommandLine::run_player);
    adjust(options);
    file_index_clear();
    name_tables_clear();
    cd_audio = CdAudio{};
    CaptureStderr();
    std::thread driver(drive);
    *status = run_player(options);
    driver.join();
    return GetCapturedStderr();
}

std::string trace(const TempDir& game, const std::vector<std::string>& shots) {
    std::string out;
    for (const std::string& s : shots)
        out += "shot: " + s + "  [" +
               (s == "startshot" ? game / "STARTSHOT" : game / ("KESP/" + s)) + "]\n";
    return out;
}

// A virtual gamepad, plugged in once the player's controller subsystem is up.
class VirtualPad {
  public:
    bool plug() {
        if (!wait_for([] { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; })) return false;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        stick_ = SDL_JoystickOpen(index);
        if (!stick_) return false;
        const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
        // The player has opened it as a game controller.
        return wait_for([id] { return SDL_GameControllerFromInstanceID(id) != nullptr; });
    }
    void press(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick_, b, 1);
        pause_ms(60);
        SDL_JoystickSetVirtualButton(stick_, b, 0);
        pause_ms(150);
    }
    void tilt(SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(stick_, axis, value);
    }
    void unplug() {
        if (stick_) SDL_JoystickClose(stick_);
        stick_ = nullptr;
    }

  private:
    SDL_Joystick* stick_ = nullptr;
};

void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

TEST(WindowLoop, GamepadStickDpadAndButtonsReachTheGame) {
    TempDir game{"vornex-game"};
    write_edge_game(game);
    std::atomic<bool> plugged{false};
    auto drive = [&] {
        VirtualPad pad;
        plugged = pad.plug();
        if (plugged) {
            // Full tilt to the right: the pointer reaches the edge (game x 319) in about half
            // a second.
            pad.tilt(SDL_CONTROLLER_AXIS_LEFTX, 32767);
            pause_ms(1500);
            pad.tilt(SDL_CONTROLLER_AXIS_LEFTX, 0);
            pause_ms(100);
            pad.press(SDL_CONTROLLER_BUTTON_A);  // x 319: "right"
            pad.press(SDL_CONTROLLER_BUTTON_B);
            pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // x 317
            pad.press(SDL_CONTROLLER_BUTTON_A);          // "dpad"
            pad.press(SDL_CONTROLLER_BUTTON_B);
            pad.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);  // the aid is off: stays at 317
            pad.press(SDL_CONTROLLER_BUTTON_A);              // "dpad"
            pad.press(SDL_CONTROLLER_BUTTON_B);
            pad.press(SDL_CONTROLLER_BUTTON_BACK);   // paused
            pad.press(SDL_CONTROLLER_BUTTON_START);  // paused: nothing
            pad.press(SDL_CONTROLLER_BUTTON_A);      // paused: nothing
            pad.press(SDL_CONTROLLER_BUTTON_BACK);   // resumed
            pad.press(SDL_CONTROLLER_BUTTON_START);  // Escape
            pad.unplug();
        }
        push_quit();
    };
    int status = -1;
    const std::string err = play_in_window(
        {"--data", game.str(), "--nosound", "--nofade", "--trace"}, [](Options&) {}, drive,
        &status);
    ASSERT_TRUE(plugged) << SDL_GetError();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, trace(game, {"startshot", "right", "startshot", "dpad", "startshot", "dpad",
                                "startshot", "escape"}));
}

TEST(WindowLoop, TheHotspotAidMovesThePointerFromHotspotToHotspot) {
    TempDir game{"vornex-game"};
    write_edge_game(game);
    std::atomic<bool> plugged{false};
    auto drive = [&] {
        VirtualPad pad;
        plugged = pad.plug();
        if (plugged) {
            pad.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);  // the first hotspot
            pad.press(SDL_CONTROLLER_BUTTON_A);
            pad.press(SDL_CONTROLLER_BUTTON_B);
            pad.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);  // the next one
            pad.press(SDL_CONTROLLER_BUTTON_A);
            pad.press(SDL_CONTROLLER_BUTTON_B);
            pad.press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);  // back to the first
            pad.press(SDL_CONTROLLER_BUTTON_A);
            pad.unplug();
        }
        push_quit();
    };
    int status = -1;
    const std::string err = play_in_window(
        {"--data", game.str(), "--nosound", "--nofade", "--trace"},
        [](Options& o) { o.window.pad_hotspot_aid = true; }, drive, &status);
    ASSERT_TRUE(plugged) << SDL_GetError();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, trace(game, {"startshot", "right", "startshot", "dpad", "startshot", "right"}));
}

// Pushes a dropped path the way SDL delivers it: a copy SDL's event owner frees.
void push_drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());
    SDL_PushEvent(&e);
}

TEST(WindowLoop, ADroppedFolderRestartsPlayAndADroppedSheetIsTheCd) {
    TempDir first{"vornex-game"}, second{"vornex-game"}, empty{"vornex-empty"};
    write_edge_game(first);
    write_edge_game(second);
    ASSERT_TRUE(write_text_file(first / "notes.txt", "not a disc"));
    const std::string sheet = second / "other.CUE";
    ASSERT_TRUE(write_text_file(sheet, "FILE \"none.wav\" WAVE\n  TRACK 01 AUDIO\n"));
    auto drive = [&] {
        wait_for([] { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; });
        // Handled in this order in one frame.
        push_drop(first / "notes.txt");
        push_drop(empty.str());
        push_drop(sheet);
        push_drop(second.str());
        push_quit();
    };
    int status = -1;
    const std::string err = play_in_window(
        {"--data", first.str(), "--nosound", "--trace"}, [](Options&) {}, drive, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, trace(first, {"startshot"}) + "drop: " + (first / "notes.txt") +
                       " is neither a game folder nor a CUE sheet\n" + "drop: " + empty.str() +
                       " holds no game (no STARTSHOT or KESP/FILES.MAP)\n" +
                       "CD audio: cannot use " + sheet + "\n" + trace(second, {"startshot"}));
}

// A game driven by timers and animation frames alone plays in the window as in the headless
// run: the same shots in the same order, to its end.
TEST(WindowLoop, ATimerDrivenGameTracesAsInTheHeadlessRun) {
    TempDir game{"vornex-game"};
    write_white(game);
    AnimContent anim;
    anim.first.image = IndexedImage(320, 200, 0);
    anim.first.depth = 1;
    anim.first.palette = std::vector<uint32_t>{0x000000, 0xFFFFFF};
    for (int k = 0; k < 5; ++k)
        anim.steps.push_back({IndexedImage(320, 200, static_cast<uint8_t>(k % 2)), 1, {}});
    write_file(game / "KESP/BLINK.ANIM", anim_file(anim));
    auto masked = [](const std::string& target, uint8_t mask) {
        DraftAvenue a = go_to(target);
        a.frame_mask = Bytes{mask};
        return a;
    };
    DraftShot start;
    start.graphics.picture = "blink.anim";
    start.graphics.anim_fps = 12;
    start.events = {timer_event(0, 4, {masked("a", 0xA0), masked("b", 0x50)})};
    write_file(game / "STARTSHOT", dtv3_shot(start));
    const char* next[][2] = {{"a", "b"}, {"b", "c"}, {"c", "end"}};
    for (auto& n : next) {
        DraftShot s = start;
        s.graphics.fade = n[0][0] == 'b' ? 1 : 0;
        s.events = {timer_event(0, 3, {masked(n[1], 0xC0), go_to(n[1])}),
                    timer_event(0, 6, {go_to("c")})};
        write_file(game / (std::string("KESP/") + n[0]), dtv3_shot(s));
    }
    DraftShot end;
    end.graphics.picture = "white.ilbm";
    end.events = {timer_event(0, 2, {avenue_doing(4)})};
    write_file(game / "KESP/end", dtv3_shot(end));

    const std::vector<std::string> args = {"--data",  game.str(), "--nosound",
                                           "--trace", "--seed",   "5"};
    int status = -1;
    const std::string window = play_in_window(
        args, [](Options&) {}, [] {}, &status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> headless_args = args;
    TempDir work;
    headless_args.insert(headless_args.end(),
                         {"--screenshot", work / "x.png", "--run-ms", "60000"});
    ProcessResult headless = run_vornex(headless_args);
    ASSERT_EQ(headless.status, 0);
    EXPECT_NE(window.find("shot: end"), std::string::npos) << window;
    EXPECT_EQ(window + "screenshot: " + (work / "x.png") + "\n", headless.err);
}

}  // namespace
