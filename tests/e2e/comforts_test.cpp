// The player's comforts in a window on a virtual X display: pause, focus and minimising (with a
// real window manager), volume read back through SDL's disk audio driver, saving and
// continuing, screenshots that never replace a file, and files kept whole when the player is
// killed in the middle of writing them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/save.h"
#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "author/sound.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "support/display.h"
#include "support/png.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int FIRST_BUTTON_B = 1;
constexpr int KEY_1 = 3;
constexpr int REMEMBER = 1;
constexpr int RETURN = 3;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void pause_for(double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

DraftAvenue remembered(const std::string& target) {
    DraftAvenue a = go_to(target);
    a.flags = REMEMBER;
    return a;
}

// startshot: the hotspot goes to "room" (remembered), key 1 to "timed". room: key 1 goes to
// "deeper" (remembered), B goes back. deeper: B goes back. timed: after 4 s, "after". pick:
// at once, "room" or "deeper" by the avenue-choice generator. loud: an endless constant sound.
void write_game(const TempDir& game) {
    write_file(game / "KESP/WHITE.ILBM", white_screen_ilbm());
    write_file(game / "KESP/HUM.SMP", plain_sample_file(4410, 44100, Bytes(4410, 40)));
    auto shot = [&](const std::string& file, std::vector<DraftEvent> events) {
        DraftShot s;
        s.graphics.picture = "white.ilbm";
        s.events = std::move(events);
        return write_file(game / file, dtv3_shot(s));
    };
    shot("STARTSHOT",
         {hotspot(100, 80, 140, 120, {remembered("room")}), key_event(KEY_1, {go_to("timed")})});
    shot("KESP/room", {key_event(KEY_1, {remembered("deeper")}),
                       key_event(FIRST_BUTTON_B, {avenue_doing(RETURN)})});
    shot("KESP/deeper", {key_event(FIRST_BUTTON_B, {avenue_doing(RETURN)})});
    shot("KESP/timed", {timer_event(4, 0, {go_to("after")})});
    shot("KESP/after", {});
    shot("KESP/pick", {timer_event(0, 0, {go_to("room"), go_to("deeper")})});
    DraftShot loud;
    loud.graphics.picture = "white.ilbm";
    loud.audio = DraftAudio{"HUM.SMP", 2, 0};
    write_file(game / "KESP/loud", dtv3_shot(loud));
}

class Comforts : public testing::Test, protected WindowRig {
  protected:
    void SetUp() override {
        if (std::string why = missing({"Xvfb", "xdotool"}); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(open()) << "Xvfb did not start";
        write_game(game);
    }
    void TearDown() override {
        player.reset();
        for (auto& p : helpers)
            p->stop();
    }

    // Starts the player and waits for its window. `env` is added to the environment.
    void start(const std::vector<std::string>& extra,
               const std::vector<std::pair<std::string, std::string>>& env = {},
               bool sound = false) {
        std::vector<std::string> args = {"--trace", "--nofade"};
        if (!sound) args.push_back("--nosound");
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessSpec spec = player_spec(args);
        spec.env.insert(spec.env.end(), env.begin(), env.end());
        display->launch_player(spec, player);
        // The first trace line comes just before the window: the game clock starts after it.
        wait_for("shot: ", 20.0);
        started_at = Clock::now();
        window = display->player_window();
        pause_for(0.3);  // first frames
    }
    // Runs a helper program on the display (a window manager, another window).
    void run_helper(const std::vector<std::string>& args) {
        ProcessSpec spec;
        spec.args = args;
        spec.env = {{"DISPLAY", display->name()}};
        spec.timeout_seconds = 3600;
        helpers.push_back(std::make_unique<BackgroundProcess>(spec));
    }
    void keys(const std::vector<std::string>& names) { display->keys(window, names, 80); }
    // Waits up to `seconds` for `text` on the player's standard error.
    bool wait_for(const std::string& text, double seconds) {
        const auto start = Clock::now();
        while (seconds_since(start) < seconds) {
            player->drain(20);
            if (player->errors().find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Keeps reading the player's output for `seconds`.
    void watch(double seconds) { wait_for("\x01never\x01", seconds); }
    ProcessResult quit() {
        keys({"ctrl+Escape"});
        return player->finish();
    }
    std::string trace(const std::vector<std::string>& shots) {
        std::string out;
        for (const std::string& s : shots)
            out += "shot: " + s + "  [" +
                   (s == "startshot" ? game / "STARTSHOT" : game / ("KESP/" + s)) + "]\n";
        return out;
    }
    // The one save file in the per-user directory.
    std::string save_file() {
        for (const auto& e : fs::directory_iterator(config.path())) {
            std::string name = e.path().filename().string();
            if (name.starts_with("disc-") && name.ends_with(".save") &&
                name.find(".previous.") == std::string::npos)
                return e.path().string();
        }
        return {};
    }
    static std::string text_of(const std::string& path) {
        Bytes b = read_file(path);
        return std::string(b.begin(), b.end());
    }

    // The timed shot switches 4 s after it starts; checks that it has not switched after
    // `hold` seconds of a pause made by `pause`, and that once `resume` has run it switches
    // after the time that was left, not at once. The game clock starts after `started_at`
    // (and within a second of it), so the time left lies between bounds taken from there; SDL
    // passes a change of focus on up to a few hundred milliseconds late.
    // `end` ends the run with the status a user's quit gives.
    void expect_timer_held(const std::function<void()>& pause, const std::function<void()>& resume,
                           const std::function<ProcessResult()>& end, double hold = 3.0) {
        start({"--start", "timed"});
        ASSERT_FALSE(window.empty());
        const double pausing_at = seconds_since(started_at);
        pause();
        const double paused_at = seconds_since(started_at);
        watch(hold);
        EXPECT_EQ(player->errors(), trace({"timed"})) << "the timer fired while paused";
        const auto resumed = Clock::now();
        resume();
        ASSERT_TRUE(wait_for(trace({"timed", "after"}), 8.0)) << player->errors();
        const double took = seconds_since(resumed);
        EXPECT_GT(took, 4.0 - paused_at - 0.6) << "paused at " << paused_at;
        EXPECT_LT(took, 4.0 - pausing_at + 2.0) << "paused from " << pausing_at;
        EXPECT_EQ(end().status, 0);
    }

    std::vector<std::unique_ptr<BackgroundProcess>> helpers;
    std::string window;
    Clock::time_point started_at;
};

// The Pause key does the same as P (tests/app/comforts_test.cpp); xdotool's Pause is not
// delivered reliably on Xvfb's keyboard map, so the window is driven with P.
TEST_F(Comforts, PauseKeyStopsTheGameClock) {
    expect_timer_held([&] { keys({"p"}); }, [&] { keys({"p"}); }, [&] { return quit(); });
}

TEST_F(Comforts, InputIsIgnoredWhilePausedExceptTheKeysThatResume) {
    start({});
    keys({"p", "1", "b"});
    display->xdotool({"mousemove", "--window", window, "482", "482", "click", "1"});
    watch(0.5);
    keys({"p", "1"});
    EXPECT_EQ(quit().err, trace({"startshot", "timed"}));
}

TEST_F(Comforts, FocusLossAndMinimisingPauseWithAWindowManager) {
    if (!have_program("openbox") || !have_program("xlogo"))
        GTEST_SKIP() << "openbox and xlogo are needed (scripts/install-deps installs them)";
    run_helper({"openbox"});
    pause_for(1.0);
    // Keys sent to a window under openbox lose their Ctrl: these runs end as a closed window
    // does, by SDL's quit event (SIGTERM gives one).
    auto terminate = [&] { return player->stop(); };
    std::string other;
    SCOPED_TRACE("focus");
    expect_timer_held(
        [&] {
            run_helper({"xlogo"});
            other = display->find_window({"--class", "xlogo"});
            display->xdotool({"windowactivate", "--sync", other});
        },
        [&] {
            display->xdotool({"windowactivate", "--sync", window});
        },
        terminate);
    SCOPED_TRACE("minimised");
    expect_timer_held(
        [&] {
            display->xdotool({"windowminimize", "--sync", window});
        },
        [&] {
            display->xdotool({"windowactivate", "--sync", window});
        },
        terminate);

    // Turned off in the settings, losing the focus pauses nothing.
    write_text_file(config / "settings.ini", "pause_on_focus_loss = no\n");
    start({"--start", "timed"});
    display->xdotool({"windowactivate", "--sync", other});
    EXPECT_TRUE(wait_for(trace({"timed", "after"}), 5.0));
    EXPECT_EQ(terminate().status, 0);
}

TEST_F(Comforts, VolumeKeysChangeWhatTheDeviceGets) {
    const std::string raw = work / "out.raw";
    start({"--start", "loud"}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}}, true);
    // The last frames the device got, once they have settled after a key.
    auto level = [&] {
        pause_for(0.8);
        Bytes b = read_file(raw);
        if (b.size() < 4096) return -1;
        int16_t first = static_cast<int16_t>(b[b.size() - 4] | b[b.size() - 3] << 8);
        for (size_t i = b.size() - 4096; i < b.size(); i += 2)
            if (static_cast<int16_t>(b[i] | b[i + 1] << 8) != first) return -2;
        return static_cast<int>(first);
    };
    const int full = level();
    ASSERT_GT(full, 8000) << "the sound did not reach the disk driver";
    keys({"Next", "Next"});
    EXPECT_NEAR(level(), full * 0.8, 2);
    keys({"m"});
    EXPECT_EQ(level(), 0);
    keys({"m"});
    EXPECT_NEAR(level(), full * 0.8, 2);
    keys({"Prior", "Prior", "Prior"});
    EXPECT_EQ(level(), full);

    // Paused, the device plays silence (SDL fills it in while the callback is not called), and
    // the endless sound goes on after.
    keys({"p"});
    pause_for(0.5);
    const size_t paused_size = read_file(raw).size();
    pause_for(1.0);
    Bytes during = read_file(raw);
    ASSERT_GT(during.size(), paused_size + 4096);
    EXPECT_EQ(std::count(during.begin() + static_cast<long>(paused_size), during.end(), 0),
              static_cast<long>(during.size() - paused_size));
    keys({"p"});
    EXPECT_EQ(level(), full);
    EXPECT_EQ(quit().status, 0);
    EXPECT_NE(text_of(config / "settings.ini").find("master_volume = 100\n"), std::string::npos);
}

TEST_F(Comforts, SaveOnQuitContinueAndRestoreTheShotAndReturnStack) {
    start({});
    display->xdotool({"mousemove", "--window", window, "482", "482", "click", "1"});
    pause_for(0.1);
    keys({"1"});
    ProcessResult r = quit();
    EXPECT_EQ(r.err, trace({"startshot", "room", "deeper"}));
    const std::string saved = save_file();
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(text_of(saved).find("shot = deeper\nchoice_seed = "), std::string::npos);
    EXPECT_NE(text_of(saved).find("return = startshot\nreturn = room\n"), std::string::npos);

    // --continue starts in the saved shot; button B walks back along the saved stack.
    start({"--continue"});
    keys({"b"});
    EXPECT_EQ(quit().err, trace({"deeper", "room"}));

    // F9 in a fresh run; F5 saves the shot and the stack where it is.
    start({});
    keys({"F9"});
    pause_for(0.1);
    keys({"1", "F5", "b", "b", "F9", "b", "b"});
    EXPECT_EQ(quit().err, trace({"startshot", "room", "deeper", "room", "startshot", "deeper",
                                 "room", "startshot"}));
    EXPECT_FALSE(fs::exists(saved.substr(0, saved.size() - 5) + ".previous.save"));

    // A run that neither continues nor restores keeps the save it replaces.
    const std::string before = text_of(saved);
    start({});
    quit();
    const std::string previous = saved.substr(0, saved.size() - 5) + ".previous.save";
    EXPECT_EQ(text_of(previous), before);
    EXPECT_NE(text_of(saved).find("shot = startshot\n"), std::string::npos);
}

// F12 takes the next free name; the display's line about it is in the window (as X shows it,
// read with xwd) but not in the screenshot.
TEST_F(Comforts, ScreenshotsNeverReplaceAFileNorShowTheDisplay) {
    ASSERT_TRUE(write_text_file(work / "kesp000.png", "keep me"));
    start({});
    keys({"F12", "F12"});
    pause_for(0.3);
    const std::string shown = work / "window.png";
    bool captured = false;
    if (have_program("xwd") && have_program("xwdtopnm")) {
        ProcessSpec spec;
        spec.args = {"sh", "-c", "xwd -silent -id " + window + " | xwdtopnm | pnmtopng > " + shown};
        spec.env = {{"DISPLAY", display->name()}};
        captured = run_process(spec).status == 0;
    }
    EXPECT_EQ(quit().err,
              trace({"startshot"}) + "screenshot: kesp001.png\nscreenshot: kesp002.png\n");
    EXPECT_EQ(text_of(work / "kesp000.png"), "keep me");

    // The game's picture is white: the screenshot is white in the display's corner, the window
    // is dark there (the display's band) and bright away from it and the pointer.
    DecodedPng shot = decode_png(work / "kesp002.png");
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(shot.pixels[399 * 320 + 1], 0xFFFFFFu);
    if (!captured) GTEST_SKIP() << "xwd and netpbm are needed to look at the window";
    DecodedPng window_picture = decode_png(shown);
    ASSERT_TRUE(window_picture.ok);
    ASSERT_EQ(window_picture.width, 1280u);
    auto brightness = [&](uint32_t x, uint32_t y) {
        uint32_t p = window_picture.pixels[y * window_picture.width + x];
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    };
    EXPECT_LT(brightness(2, 958) * 10, brightness(900, 300) * 7);
}

TEST_F(Comforts, AKilledWriteLeavesTheOldFileWhole) {
    start({});
    keys({"F5", "Next"});
    ASSERT_EQ(quit().status, 0);
    const std::string settings_path = config / "settings.ini";
    const std::string saved = save_file();
    ASSERT_FALSE(saved.empty());
    const std::string old_settings = text_of(settings_path);
    ASSERT_NE(old_settings.find("master_volume = 90\n"), std::string::npos);

    // Each run changes the file it is stopped in: the volume, then the shot.
    struct Case {
        std::string file;
        std::string key;
    };
    for (const Case& c : {Case{settings_path, "Next"}, Case{saved, "1"}}) {
        SCOPED_TRACE(c.file);
        const std::string old_text = text_of(c.file);
        start({}, {{"VORNEX_TEST_HALT_BEFORE_RENAME", fs::path(c.file).filename().string()}});
        keys({c.key, "ctrl+Escape"});
        ASSERT_TRUE(wait_for("test: halted before renaming " + c.file + ".tmp\n", 10.0))
            << player->errors();
        kill(player->pid(), SIGKILL);
        player->finish();
        EXPECT_EQ(text_of(c.file), old_text);
        EXPECT_NE(text_of(c.file + ".tmp"), old_text);  // the new one, complete but not in place
    }

    // The next run reads both files as they were and writes over the leftovers.
    start({"--continue"});
    ProcessResult r = quit();
    EXPECT_EQ(r.err, trace({"startshot"}));
    EXPECT_NE(text_of(settings_path).find("master_volume = 90\n"), std::string::npos);
}

}  // namespace

namespace {

// --continue in a headless run: a good save starts in its shot, with its language and its
// generator; any other save (or none) is named in one line and the game starts as usual.
TEST(Continue, HeadlessRunsStartFromAGoodSaveAndNameEveryOther) {
    TempDir game("vornex-game"), config("vornex-config"), work("vornex-work");
    write_game(game);
    file_index_clear();
    name_tables_clear();
    index_directory(game.str().c_str(), "", 0);
    load_name_tables();
    const std::string disc = disc_identity();
    file_index_clear();
    name_tables_clear();
    const std::string path = config / ("disc-" + disc + ".save");
    const std::string head = "vornex save 1\ndisc = " + disc + "\n";
    struct Case {
        const char* name;
        std::string save;  // empty: no file
        std::string err;   // before the screenshot line
    };
    const std::string usual =
        "; starting as usual\nshot: startshot  [" + game / "STARTSHOT" + "]\n";
    const std::string named = "save: " + path;
    const Case cases[] = {
        {"good", head + "language = english\nshot = deeper\nchoice_seed = 5\nreturn = startshot\n",
         "shot: deeper  [" + game / "KESP/deeper" + "]\n"},
        // The saved generator, not --seed 1, makes the choice: 0 picks deeper, 1 would pick room.
        {"generator", head + "language = english\nshot = pick\nchoice_seed = 0\n",
         "shot: pick  [" + game / "KESP/pick" + "]\nshot: deeper  [" + game / "KESP/deeper" +
             "]\n"},
        {"missing", "", named + " does not exist" + usual},
        {"damaged", head + "shot = deeper\n",
         named + " is damaged (disc, language, shot or choice_seed is missing)" + usual},
        {"foreign",
         "vornex save 1\ndisc = 0000000000000000\nlanguage = english\nshot = room\n"
         "choice_seed = 1\n",
         named + " belongs to another game disc" + usual},
        {"newer", "vornex save 9\n", named + " was written by a newer vornex (format 9)" + usual},
        {"lost shot", head + "language = english\nshot = gone\nchoice_seed = 5\n",
         "shot: cannot load 'gone'\n" + named + " holds the shot 'gone', which cannot be loaded" +
             usual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (!c.save.empty()) {
            ASSERT_TRUE(write_text_file(path, c.save));
        }
        ProcessSpec spec;
        spec.args = {VORNEX_BINARY, "--data",       game.str(), "--continue", "--trace",
                     "--nosound",   "--screenshot", "shot.png", "--run-ms",   "0"};
        spec.env = {{"VORNEX_CONFIG_DIR", config.str()}};
        spec.cwd = work.str();
        ProcessResult r = run_process(spec);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err + "screenshot: shot.png\n");
        if (!c.save.empty()) {
            EXPECT_EQ(read_file(path), Bytes(c.save.begin(), c.save.end()));
        }
    }
}

}  // namespace
