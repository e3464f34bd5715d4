// --record and --replay with the real binary: a recorded run replays to the same trace and the
// same screenshot, headless and from a window session driven through xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "author/files.h"
#include "author/generated_game.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "support/display.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes and turns them into a string, so the replay file's header and
// lines can be checked as text.
std::string text_of(const std::string& path) {
    const Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

// The lines of a run's standard error without the screenshot line, which names its file.
std::vector<std::string> play_lines(const std::string& err) {
    // The recorded, plain and replayed runs each write their screenshot to a different path, so
    // that one line differs between them; every other line must match.
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(err))
        if (!line.starts_with("screenshot: ")) lines.push_back(line);
    return lines;
}

// Keeps only the "shot: " trace lines, the shot changes, so a run's path through the game can be
// counted or compared whatever else it writes.
std::vector<std::string> shot_lines(const std::string& err) {
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(err))
        if (line.starts_with("shot: ")) lines.push_back(line);
    return lines;
}

// Records an autoplay run, repeats it without recording, then replays the recording; all three
// must trace the same play and give byte-identical screenshots.
TEST(Session, AutoplayOverTheGeneratedGameReplaysExactly) {
    TempDir game("vornex-session-game");
    TempDir work("vornex-session");
    // A generated game of 200 shots; the fixed last argument makes every run of the test see the
    // same game.
    write_generated_game(game.str(), 200, 20261212);
    // Options every run shares, so the runs below differ only in their autoplay, record and replay
    // options.
    const std::vector<std::string> common = {"--data", game.str(), "--nosound", "--trace"};
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return run_vornex(args, work.str(), 300);
    };
    // Five simulated minutes of autoplay with the fixed seed 4242; the same list feeds the
    // recorded run and the plain run, so those two runs differ only by --record.
    const std::string replay = work / "auto.replay";
    const std::vector<std::string> autoplay = {"--autoplay", "--seed", "4242", "--run-ms",
                                               "300000"};
    std::vector<std::string> recorded_args = autoplay;
    recorded_args.insert(recorded_args.end(),
                         {"--record", replay, "--screenshot", work / "recorded.png"});
    const ProcessResult recorded = run(recorded_args);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // A finished recording must leave no ".tmp" file beside the replay file.
    EXPECT_FALSE(fs::exists(replay + ".tmp"));

    // Recording changes nothing in the run.
    std::vector<std::string> plain_args = autoplay;
    plain_args.insert(plain_args.end(), {"--screenshot", work / "plain.png"});
    const ProcessResult plain = run(plain_args);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(play_lines(plain.err), play_lines(recorded.err));
    // Screenshots are compared byte for byte, not just by size.
    EXPECT_TRUE(read_file(work / "plain.png") == read_file(work / "recorded.png"));

    // Five simulated minutes of autoplay: many clicks, the regular clock as "ticks" lines.
    const std::string file = text_of(replay);
    // The header must hold the format line, the seed, the start shot and the language, in this
    // order, before any input lines.
    EXPECT_TRUE(file.starts_with("vornex-replay 1\nseed 4242\nstart startshot\nlang english\n"))
        << file.substr(0, 200);
    size_t clicks = 0, runs = 0;
    for (const std::string& line : lines_of(file)) {
        // A bool adds as 0 or 1, so these count the click lines and the clock lines.
        clicks += line.starts_with("a ");
        runs += line.starts_with("ticks ");
    }
    EXPECT_GT(clicks, 100u);
    EXPECT_GT(runs, 100u);
    // Keeps the file compact: with 150 clicks it may have at most 459 lines, so the clock must be
    // written as runs of ticks rather than one line per tick.
    EXPECT_LT(lines_of(file).size(), 3 * clicks + 10);
    EXPECT_GT(shot_lines(recorded.err).size(), 100u);

    // The replay needs neither the seed nor autoplay nor a run time.
    const ProcessResult replayed = run({"--replay", replay, "--screenshot", work / "replayed.png"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(play_lines(replayed.err), play_lines(recorded.err));
    EXPECT_TRUE(read_file(work / "replayed.png") == read_file(work / "recorded.png"));
}

// Each bad case must exit with status 1, print exactly one expected message and write no
// screenshot.
TEST(Session, BadReplayFilesAndUnwritableRecordings) {
    TempDir game("vornex-session-game");
    TempDir work("vornex-session");
    IlbmContent dark;
    // A 320 by 200 picture of colour index 0 at depth 1, enough for the start shot to load so that
    // only the replay or record option can fail.
    dark.image = IndexedImage(320, 200, 0);
    dark.depth = 1;
    ASSERT_TRUE(write_file(game / "KESP/DARK.PIC", ilbm_file(dark)));
    DraftShot start;
    start.graphics.picture = "DARK.PIC";
    start.events = {key_event(1, {avenue_doing(4)})};
    ASSERT_TRUE(write_file(game / "STARTSHOT", dtv3_shot(start)));
    struct Case {
        const char* name;
        std::string file_text;  // empty: no file at all
        std::vector<std::string> args;
        std::string err;
    };
    const std::string replay = work / "bad.replay";
    const Case cases[] = {
        {"clock going back",
         "vornex-replay 1\nseed 1\ntick 40\ntick 30\n",
         {"--replay", replay},
         "replay: " + replay + ": line 4: the clock reading 30 goes back from 40\n"},
        {"foreign file",
         "PK\x03\x04",
         {"--replay", replay},
         "replay: " + replay + ": not a vornex replay file (it is not text)\n"},
        {"no file",
         "",
         {"--replay", work / "none.replay"},
         "replay: cannot read " + (work / "none.replay") + "\n"},
        {"recording into a missing directory",
         "",
         {"--record", work / "no/such/dir/a.replay"},
         "record: cannot write " + (work / "no/such/dir/a.replay") + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two cases with empty text write nothing and point at paths that do not exist, so
        // bad.replay left from an earlier case does not affect them.
        if (!c.file_text.empty()) {
            ASSERT_TRUE(write_text_file(replay, c.file_text));
        }
        std::vector<std::string> args = {"--data", game.str(), "--nosound", "--screenshot",
                                         work / "out.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = run_vornex(args, work.str());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(work / "out.png"));
    }
    // A failed recording must not create the missing directories on its way.
    EXPECT_FALSE(fs::exists(work / "no"));
}

// ---- A window session.

// A game whose start shot answers a click, button B and key 5 with other shots; those lead
// back with button B. Every picture is still, so the last frame stays as it is.
void write_window_game(const TempDir& game) {
    // Index 1 fills the picture, and index 0 draws a sawtooth: column x gets row 20 + x % 160, so
    // x = 0 is row 20, x = 159 is row 179 and x = 160 starts again at row 20.
    IlbmContent white;
    white.image = IndexedImage(320, 200, 1);
    for (int x = 0; x < 320; ++x)
        white.image.set(x, 20 + x % 160, 0);
    white.depth = 1;
    white.palette = std::vector<uint32_t>{0x102030, 0xF0E0D0};
    write_file(game / "KESP/WHITE.ILBM", ilbm_file(white));
    DraftShot start;
    start.graphics.picture = "white.ilbm";
    start.events = {hotspot(100, 80, 140, 120, {go_to("clicked")}), key_event(1, {go_to("viab")}),
                    key_event(7, {go_to("five")})};
    write_file(game / "STARTSHOT", dtv3_shot(start));
    for (const char* name : {"clicked", "viab", "five"}) {
        DraftShot leaf;
        leaf.graphics.picture = "white.ilbm";
        // Each leaf also fills overlay slot 0 with the same picture, so leaves draw an overlay as
        // well as the picture.
        leaf.graphics.overlays[0] = "white.ilbm";
        leaf.events = {key_event(1, {go_to("startshot")})};
        write_file(game / (std::string("KESP/") + name), dtv3_shot(leaf));
    }
}

class WindowSession : public testing::Test, protected WindowRig {
  protected:
    void SetUp() override {
        // Without Xvfb or xdotool the test is skipped, not failed.
        if (std::string why = missing({"Xvfb", "xdotool"}); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(open()) << "Xvfb did not start";
        write_window_game(game);
    }

    // Starts the player in a window and waits for it; returns the window id.
    std::string start(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--nosound", "--trace"};
        args.insert(args.end(), extra.begin(), extra.end());
        return start_window(player_spec(args));
    }
    void keys(const std::string& window, const std::vector<std::string>& names) {
        display->keys(window, names, 80);
    }
};

TEST_F(WindowSession, RecordedInAWindowReplaysHeadlessAndInAWindow) {
    const std::string replay = work / "window.replay";
    // The window run uses seed 7, so the recording's header holds a seed even though this run has
    // no autoplay.
    std::string window = start({"--record", replay, "--seed", "7"});
    ASSERT_FALSE(window.empty());
    // Window pixel (482, 482) is game (120, 100), inside the hotspot.
    display->xdotool({"mousemove", "--window", window, "482", "482", "click", "1"});
    // The pause lets the click be handled before the keys arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // From the click's shot "clicked", b returns to startshot, 5 goes to "five", b returns and b
    // goes to "viab": with the first startshot line that makes six shot lines.
    keys(window, {"b", "5", "Right", "Down", "b", "b"});
    // The pointer back at game (160, 100), where the headless run draws it, for F12.
    display->xdotool({"mousemove", "--window", window, "641", "482"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // F12 writes kesp000.png into the work directory, which the headless replay's screenshot must
    // match; ctrl+Escape ends the run.
    keys(window, {"F12", "ctrl+Escape"});
    const ProcessResult recorded = player->finish();
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::vector<std::string> shots = shot_lines(recorded.err);
    ASSERT_EQ(shots.size(), 6u) << recorded.err;
    const std::string file = text_of(replay);
    EXPECT_NE(file.find("\nmove "), std::string::npos);
    // The click must be recorded in game coordinates (120, 100), not window pixels, and key 5 as
    // key 7.
    EXPECT_NE(file.find("\na 120 100\n"), std::string::npos);
    EXPECT_NE(file.find("\nkey 7\n"), std::string::npos);

    const ProcessResult headless =
        run_vornex({"--data", game.str(), "--nosound", "--trace", "--replay", replay,
                    "--screenshot", work / "replayed.png"},
                   work.str());
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(shot_lines(headless.err), shots);
    // Byte-identical only if the recorded pointer is drawn where the headless run draws it, which
    // is why the pointer was moved back before F12.
    EXPECT_TRUE(read_file(work / "replayed.png") == read_file(work / "kesp000.png"));

    // In a window the replay takes no input: what is typed and clicked changes nothing.
    window = start({"--replay", replay});
    ASSERT_FALSE(window.empty());
    display->xdotool({"mousemove", "--window", window, "482", "482", "click", "1"});
    // Input sent while the window replays must not change the trace.
    keys(window, {"b", "5", "a"});
    const ProcessResult watched = player->finish();
    EXPECT_EQ(watched.status, 0);
    EXPECT_EQ(shot_lines(watched.err), shots);
}

TEST_F(WindowSession, CtrlEscapeEndsAWindowedReplay) {
    const std::string replay = work / "long.replay";
    // A replay whose clock runs long, so it ends within the limit below only through ctrl+Escape.
    ASSERT_TRUE(write_text_file(replay, "vornex-replay 1\nseed 1\nticks 0 600000 5\n"));
    const auto began = std::chrono::steady_clock::now();
    const std::string window = start({"--replay", replay});
    ASSERT_FALSE(window.empty());
    keys(window, {"Escape", "ctrl+Escape"});
    const ProcessResult r = player->finish();
    EXPECT_EQ(r.status, 0);
    // Wall time, checked against 30 seconds so the replay cannot simply run to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
    // Only the start shot is traced: Escape alone must not lead anywhere.
    EXPECT_EQ(shot_lines(r.err).size(), 1u);
}

}  // namespace
