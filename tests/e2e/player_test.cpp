// The player binary run headless on game directories written by the authoring library.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/mod.h"
#include "author/shot.h"
#include "author/sound.h"
#include "author/synth.h"
#include "support/png.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// A 320 × 200 picture of vertical stripes: index (x / 20) % 16 in a 16-colour palette whose
// entries are distinct and not 4-bit values.
struct Stripes {
    std::vector<uint32_t> palette;
    IlbmContent content;

    // Each entry is tint ^ (0x0B0503 × (i + 1)), so entry 0 is tint ^ 0x0B0503. Each pixel gets
    // index (x / 20 + y / 50) % 16, so the stripes shift by one colour every 50 rows; for example,
    // (45, 120) gets (2 + 2) % 16 = 4.
    explicit Stripes(uint32_t tint) {
        for (uint32_t i = 0; i < 16; ++i)
            palette.push_back(tint ^ (0x0B0503u * (i + 1)));
        content.image = IndexedImage(320, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                content.image.set(x, y, uint8_t((x / 20 + y / 50) % 16));
        // Sixteen palette entries need four bitplanes in the ILBM file. A smaller depth could not
        // hold indices up to 15.
        content.depth = 4;
        content.palette = palette;
    }
    // Looks up the stored index rather than recomputing it, so the expectation follows whatever
    // the constructor wrote.
    uint32_t colour(int x, int y) const { return palette[content.image.at(x, y)]; }
};

// The pointer: 11 × 11 cells, top-left at the pointer position.
const char* const kPointer[11] = {
    "KKKKKK.....", "KGGGGGK....", "KWWWWGK....", "KWWWGK.....", "KWWWWGK....", "KWWKWWGK...",
    ".KK.KWWGK..", ".....KWWGK.", "......KWWGK", ".......KWWK", "........K..",
};

// The frame the player must show: `picture` with every row doubled, and the pointer at
// (px, py) when `pointer` is set.
std::vector<uint32_t> expected_frame(const Stripes& picture, bool pointer, int px = 160,
                                     int py = 100) {
    // 320 × 400 because the player shows each of the 200 game rows twice. Game row y fills screen
    // rows 2y and 2y + 1.
    std::vector<uint32_t> frame(320 * 400);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            frame[(2 * y) * 320 + x] = frame[(2 * y + 1) * 320 + x] = picture.colour(x, y);
    if (!pointer) return frame;
    // The pointer is drawn in game coordinates and then doubled like the picture. With the default
    // (160, 100), cell (0, 0) lands on screen rows 200 and 201 at column 160.
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i) {
            char cell = kPointer[j][i];
            // Transparent cells and cells past column 319 or row 199 are skipped, so a pointer
            // near the right or bottom edge is clipped rather than wrapped into the next row.
            if (cell == '.' || px + i > 319 || py + j > 199) continue;
            // 'K' is black and 'W' is white. Every other drawn cell ('G') is grey 0xA0A0A0.
            uint32_t c = cell == 'K' ? 0x000000 : cell == 'W' ? 0xFFFFFF : 0xA0A0A0;
            frame[2 * (py + j) * 320 + px + i] = frame[(2 * (py + j) + 1) * 320 + px + i] = c;
        }
    return frame;
}

// The pixels of a 320 × 400 PNG; empty when it is anything else.
std::vector<uint32_t> read_png(const std::string& path) {
    DecodedPng d = decode_png(path);
    // A failed decode or any other size gives an empty vector. first_difference then reports 0
    // against a full expected frame, so the comparison fails instead of passing on nothing.
    if (!d.ok || d.width != 320 || d.height != 400) return {};
    return d.pixels;
}

// Index of the first pixel that differs, or -1.
long first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // Vectors of different lengths count as differing at index 0. This is how an unreadable or
    // absent screenshot is reported.
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// Each test gets a fresh game directory to write disc files into and a separate working directory
// where the player runs and leaves its screenshot.
class Player : public testing::Test {
  protected:
    // Paths are relative to the game directory, which plays the role of the disc root.
    void add(const std::string& rel, const Bytes& data) {
        ASSERT_TRUE(write_file(game / rel, data));
    }
    void add_text(const std::string& rel, const std::string& text) {
        ASSERT_TRUE(write_text_file(game / rel, text));
    }
    // The fixed options come first and the test's arguments after them. Every run through this
    // helper is silent and writes a screenshot to `shot` as it stands at call time.
    ProcessResult play(std::vector<std::string> args) {
        std::vector<std::string> all = {"--data", game.str(), "--nosound", "--screenshot", shot};
        all.insert(all.end(), args.begin(), args.end());
        return run_vornex(all, work.str());
    }
    // The stderr line printed under --trace when a shot is entered: the shot's name, two spaces,
    // then its file path in brackets.
    std::string trace_line(const std::string& name, const std::string& rel) {
        return "shot: " + name + "  [" + (game / rel) + "]\n";
    }

    TempDir game{"vornex-game"};
    TempDir work{"vornex-work"};
    // Tests may point this elsewhere before calling play, since play reads it on each call.
    std::string shot = work / "out.png";
};

// The map names the file in lower case while it is stored in upper case. The expected frame holds
// only if the lookup ignores case.
TEST_F(Player, StartShotIsShownWithThePointerAndTraced) {
    Stripes title(0x000000);
    add("KESP/PICS/TITLE.ILBM", ilbm_file(title.content));
    add_text("KESP/FILES.MAP", "TITLE=pics/title.ilbm\n");
    DraftShot start;
    start.graphics.picture = "TITLE";
    add("STARTSHOT", dtv3_shot(start));

    // With --run-ms 0, the exact stderr checked below shows the player entering the start shot and
    // then writing the screenshot, with nothing else on stderr.
    ProcessResult r = play({"--trace", "--run-ms", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, trace_line("startshot", "STARTSHOT") + "screenshot: " + shot + "\n");
    EXPECT_EQ(first_difference(read_png(shot), expected_frame(title, true)), -1);
}

TEST_F(Player, StartUpFailuresAreReportedWithStatusOne) {
    DraftShot other;
    add("KESP/OTHER", dtv3_shot(other));
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string err;
    };
    // These cases call run_vornex directly, so only the listed arguments are passed. Each must
    // fail before any screenshot is written.
    const Case cases[] = {
        {"missing data directory",
         {"--data", game / "nowhere", "--screenshot", shot},
         "Cannot read the game files in " + (game / "nowhere") + "\n"},
        {"no start shot, even with --start",
         {"--data", game.str(), "--start", "KESP/OTHER", "--screenshot", shot},
         "Cannot read the game files in " + game.str() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult r = run_vornex(c.args, work.str());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(shot));
    }

    // Once a start shot exists, a --start naming an unknown shot produces two lines: one from the
    // shot loader and one from start-up.
    add("STARTSHOT", dtv3_shot(other));
    ProcessResult r = play({"--start", "nosuch"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "shot: cannot load 'nosuch'\nCannot start at shot 'nosuch'\n");

    // Without a screenshot the run needs video; a driver that does not exist fails SDL_Init.
    ProcessSpec windowed;
    // No --screenshot here, so the player needs a real video driver. The environment names one
    // that cannot exist and clears DISPLAY.
    windowed.args = {VORNEX_BINARY, "--data", game.str(), "--nosound"};
    windowed.env = {{"SDL_VIDEODRIVER", "nosuchdriver"}, {"DISPLAY", ""}};
    windowed.cwd = work.str();
    r = run_process(windowed);
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 is a starts-with test; only the prefix of the SDL error is fixed.
    EXPECT_EQ(r.err.rfind("SDL: ", 0), 0u) << r.err;
}

TEST_F(Player, NoGameDirectoryBesideTheProgramOrTheWorkingDirectory) {
    // A copy of the program in a directory of its own, run from an empty directory.
    TempDir bin{"vornex-bin"};
    // The copy sits alone in its own directory and runs from the empty working directory with no
    // --data, so neither place holds a STARTSHOT.
    fs::copy_file(VORNEX_BINARY, bin.path() / "vornex");
    ProcessSpec spec;
    spec.args = {(bin.path() / "vornex").string(), "--screenshot", shot};
    spec.cwd = work.str();
    ProcessResult r = run_process(spec);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Cannot find the game files.\n"
              "Put vornex next to STARTSHOT (the root of the CD) or use --data DIR.\n");

    // The same copy finds a game directory one level above itself.
    fs::create_directories(bin.path() / "sub");
    // Now the game root is the parent of the program's directory. The trace below shows the
    // directory reached as "sub/..", not a normalised path.
    fs::rename(bin.path() / "vornex", bin.path() / "sub" / "vornex");
    DraftShot start;
    ASSERT_TRUE(write_file(bin / "STARTSHOT", dtv3_shot(start)));
    spec.args = {(bin.path() / "sub" / "vornex").string(),
                 "--screenshot",
                 shot,
                 "--nosound",
                 "--trace",
                 "--run-ms",
                 "0"};
    r = run_process(spec);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("shot: startshot  [" + (bin / "sub/..") + "/STARTSHOT]\n", 0), 0u)
        << r.err;
}

// Each case writes its own screenshot, and every expected frame lacks the pointer because both
// shots use input mode 1.
TEST_F(Player, OptionsChangeWhatIsShown) {
    Stripes english(0x000000), french(0x804020), other(0x204080);
    add("KESP/ENGLISH/TITLE.ILBM", ilbm_file(english.content));
    add("KESP/FRENCH/TITLE.ILBM", ilbm_file(french.content));
    add("KESP/OTHER.ILBM", ilbm_file(other.content));
    // LANGUAGE_DIR is resolved at run time, so --lang or a LANGUAGE_DIR= argument chooses between
    // the ENGLISH and FRENCH pictures. The expected frames show ENGLISH is used when neither is
    // given.
    add_text("KESP/FILES.MAP", "TITLE=LANGUAGE_DIR:title.ilbm\n");
    DraftShot start;
    start.graphics.picture = "TITLE";
    start.graphics.fade = 1;
    start.input_mode = 1;  // no pointer
    add("STARTSHOT", dtv3_shot(start));
    DraftShot second;
    second.graphics.picture = "other.ilbm";
    second.input_mode = 1;
    add("KESP/SECOND", dtv3_shot(second));

    struct Case {
        std::vector<std::string> args;
        std::vector<uint32_t> frame;
    };
    // The start shot fades, so at 0 ms (and at a negative time, treated as 0) the frame is all
    // black. By 2000 ms the 900 ms fade is done. --nofade shows the picture at once; "kesp/second"
    // in lower case still finds KESP/SECOND.
    const Case cases[] = {
        // Fading out from nothing: the frame is black, then the picture fades in over 900 ms.
        {{"--run-ms", "0"}, std::vector<uint32_t>(320 * 400, 0)},
        // A negative time counts as 0: one tick, and the run ends.
        {{"--run-ms", "-2000"}, std::vector<uint32_t>(320 * 400, 0)},
        {{"--run-ms", "2000"}, expected_frame(english, false)},
        {{"--run-ms", "0", "--nofade"}, expected_frame(english, false)},
        {{"--run-ms", "0", "--nofade", "--lang", "FRENCH"}, expected_frame(french, false)},
        {{"--run-ms", "0", "LANGUAGE_DIR=French//", "--nofade"}, expected_frame(french, false)},
        {{"--run-ms", "0", "--start", "kesp/second"}, expected_frame(other, false)},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        // Each case's arguments become the failure trace, since the cases have no names.
        SCOPED_TRACE(joined);
        ProcessResult r = play(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(first_difference(read_png(shot), c.frame), -1);
    }
}

TEST_F(Player, PlayEndsWhenTheGameQuitsAndTheFrameOfThatMomentIsWritten) {
    Stripes a(0x000000), b(0x400000);
    add("KESP/A.ILBM", ilbm_file(a.content));
    add("KESP/B.ILBM", ilbm_file(b.content));
    DraftShot start;
    start.graphics.picture = "a.ilbm";
    start.input_mode = 1;
    // The start shot moves on to LAST by a timer.
    start.events.push_back(timer_event(1, 0, {go_to("last")}));
    add("STARTSHOT", dtv3_shot(start));
    DraftShot last;
    last.graphics.picture = "b.ilbm";
    last.input_mode = 1;
    last.events.push_back(timer_event(0, 5, {avenue_doing(4)}));
    add("KESP/LAST", dtv3_shot(last));

    // The run is allowed an hour. It ends promptly, with status 0 and LAST's picture, only if the
    // player stops by itself after the avenue on LAST.
    ProcessResult r = play({"--trace", "--run-ms", "3600000"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, trace_line("startshot", "STARTSHOT") + trace_line("last", "KESP/LAST") +
                         "screenshot: " + shot + "\n");
    EXPECT_EQ(first_difference(read_png(shot), expected_frame(b, false)), -1);
}

TEST_F(Player, AutoplayClicksHotspotsAndASeedReplaysTheGame) {
    Stripes a(0x000000);
    add("KESP/A.ILBM", ilbm_file(a.content));
    DraftShot hub;
    hub.graphics.picture = "a.ilbm";
    std::vector<DraftAvenue> choices;
    for (const char* target : {"one", "two", "three", "four"})
        choices.push_back(go_to(target));
    hub.events.push_back(hotspot(40, 40, 120, 160, choices));
    // The second hotspot covers the right half of the picture and offers only "one" and "four".
    // Every leaf has a full-screen hotspot back to the start shot, so every autoplay click changes
    // the shot.
    hub.events.push_back(hotspot(200, 40, 280, 160, {go_to("one", 3), go_to("four", 1)}));
    add("STARTSHOT", dtv3_shot(hub));
    for (const char* name : {"one", "two", "three", "four"}) {
        DraftShot leaf;
        leaf.graphics.picture = "a.ilbm";
        leaf.events.push_back(hotspot(0, 0, 319, 199, {go_to("startshot")}));
        add(std::string("KESP/") + name, dtv3_shot(leaf));
    }

    // Only the seed varies between runs. The traces must match for the same seed and differ for
    // another.
    auto run = [&](const std::string& seed) {
        return play({"--trace", "--autoplay", "--seed", seed, "--run-ms", "60000"});
    };
    ProcessResult first = run("1234"), again = run("1234"), other = run("99");
    EXPECT_EQ(first.status, 0);
    // Autoplay tries at 0, 1500, ... 60000: 41 clicks, each one a shot change.
    size_t switches = 0;
    for (const std::string& line : lines_of(first.err))
        if (line.rfind("shot: ", 0) == 0) ++switches;
    // Clicks at 0, 1500, …, 60000 ms make 60000 / 1500 + 1 = 41 changes. Adding the start shot's
    // own trace line gives 42.
    EXPECT_EQ(switches, 42u) << first.err;
    EXPECT_EQ(first.err, again.err);
    EXPECT_NE(first.err, other.err);
}

TEST_F(Player, AScreenshotThatCannotBeWrittenIsReportedAndTheRunEndsWithStatusOne) {
    DraftShot start;  // no picture: a black frame
    add("STARTSHOT", dtv3_shot(start));
    // A directory that does not exist under the working directory, so writing the PNG fails after
    // the run.
    shot = work / "no/such/dir/out.png";
    ProcessResult r = play({"--run-ms", "100"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "graphic: cannot load ''\nscreenshot: cannot write " + shot + "\n");
}

// One "hint: " line for a language the disc has no texts in, and one for shots that play CD
// audio without a CUE sheet; none when the disc has what the run needs.
TEST_F(Player, HintsSayWhatTheDiscLacks) {
    DraftShot start;
    DraftAvenue with_cd = go_to("startshot");
    with_cd.cd = DraftCd{};
    // A key event whose avenue carries a CD cue makes the shots use CD audio, which triggers the
    // CUE sheet search.
    start.events.push_back(key_event(1, {with_cd}));
    add("STARTSHOT", dtv3_shot(start));  // no picture: "graphic: cannot load ''"
    // A TEXT.PIC in a language directory is what marks that language as present on the disc. Here
    // that means french and german.
    add("KESP/FRENCH/TEXT.PIC", Bytes{0});
    add("KESP/GERMAN/TEXT.PIC", Bytes{0});
    const std::string cd_hint =
        "hint: the shots play CD audio, but no CUE sheet was found (kesp.cue, KESP.cue, "
        "cdkesp.cue, CDKESP.cue or game.cue in " +
        game.str() + " or its parent); name one with --cd FILE.cue\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // A language the disc lacks (asked for by --lang or by LANGUAGE_DIR=) adds a language hint;
    // matching ignores case. An explicit --cd that cannot be used replaces the CD hint with its
    // own error, and the hints never change the exit status.
    const Case cases[] = {
        {{"--lang", "danish"},
         "hint: this disc has no texts in danish; it has french and german (--lang NAME)\n" +
             cd_hint},
        {{"LANGUAGE_DIR=English/"},
         "hint: this disc has no texts in english; it has french and german (--lang NAME)\n" +
             cd_hint},
        {{"--lang", "GERMAN"}, cd_hint},
        // Without --lang the run stays as it always was: English is not asked for.
        {{"--nosound"}, cd_hint},
        {{"--lang", "german", "--cd", work / "none.cue"},
         "CD audio: cannot use " + work / "none.cue" + "\n"},
    };
    for (const Case& c : cases) {
        // The first argument names the case; "--nosound" repeats what play already passes and
        // serves only as that label.
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--run-ms", "0"});
        ProcessResult r = play(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err + "graphic: cannot load ''\nscreenshot: " + shot + "\n");
    }
    // A sheet beside the disc: no CD hint.
    add("game.cue", Bytes{});
    // The empty game.cue is found by the search beside the disc, so no hint appears. It is still
    // reported as unusable.
    ProcessResult r = play({"--lang", "french", "--run-ms", "0"});
    EXPECT_EQ(r.err, "CD audio: cannot use " + game.str() +
                         "/game.cue\ngraphic: cannot load ''\nscreenshot: " + shot + "\n");
}

// A rip of a disc plays as the disc does: the same sheet over WAVE files and over FLAC and Ogg
// copies of them (made by sox, declared as WAVE and MP3) traces the same tracks and lengths,
// and a music file cue starts its module without a word.
TEST_F(Player, CompressedCopiesOfTheTracksTraceAsTheirWaveFiles) {
    // A one-sample module with two notes, written where the start shot's backslash path
    // "music\tune.mod" must resolve. The expected trace has no line for it.
    add("KESP/MUSIC/TUNE.MOD", [] {
        ModSong song;
        ModSample sample;
        Signal tone(44100, 1, 0.5);
        add_note(tone, 0, 0.4, midi_hz(60), 1, Instrument{});
        sample.data = mod_sample_data(tone);
        song.samples = {sample};
        mod_place_notes(song, melody("C4/1 G4/1"), 0, 1, 4);
        return mod_file(song);
    }());
    DraftShot start;
    start.audio = DraftAudio{"music\\tune.mod", 5, 1};
    start.cd = DraftCd{1, 1};
    DraftAvenue next = go_to("NEXT");
    next.cd = DraftCd{2, 3, 0, 0, 10, 0, 1, 30};
    start.events = {timer_event(0, 3, {next})};
    add("STARTSHOT", dtv3_shot(start));
    DraftShot second;
    second.cd = DraftCd{3, 1};
    second.events = {timer_event(0, 3, {go_to("STARTSHOT")})};
    add("KESP/NEXT", dtv3_shot(second));
    // Three seconds of CD audio for tracks 1 and 2, two for track 3.
    auto cd_audio = [](int seconds) {
        Bytes pcm;
        for (int i = 0; i < 44100 * seconds; ++i) {
            // A 16-bit stereo tone whose right channel is the left negated. Each sample is stored
            // low byte first, as WAVE requires.
            const auto v = static_cast<int16_t>(8000 * std::sin(i * 0.031) * std::sin(i * 1e-4));
            for (int16_t x : {v, static_cast<int16_t>(-v)})
                pcm.insert(pcm.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8)});
        }
        return wave_file(2, 44100, 16, pcm);
    };
    add("a.wav", cd_audio(3));
    add("b.wav", cd_audio(2));
    // sox must be installed, since the compressed copies are made at test time from the WAVE
    // files.
    ProcessSpec sox;
    for (const auto& [from, to] :
         {std::pair<const char*, const char*>{"a.wav", "a.flac"}, {"b.wav", "b.ogg"}}) {
        sox.args = {"sox", game / from, game / to};
        ASSERT_EQ(run_process(sox).status, 0) << to;
    }
    // Both sheets list the same tracks. Track 2 starts at 00:01:00, one second into the first file
    // (75 frames per second), so track 1 is 75 frames long. Track 3 is the whole two-second second
    // file, 150 frames.
    auto sheet = [](const std::string& a, const std::string& b) {
        return "FILE \"" + a + "\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n" +
               "INDEX 01 00:01:00\nFILE \"" + b + "\" MP3\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n";
    };
    add_text("wave.cue", sheet("a.wav", "b.wav"));
    add_text("rip.cue", sheet("a.flac", "b.ogg"));
    std::string traces[2];
    // These runs call run_vornex directly with --cd, so --nosound is not passed, and each trace
    // starts with a "using" line naming its own sheet.
    for (int k = 0; k < 2; ++k) {
        const std::string cue = game / (k ? "rip.cue" : "wave.cue");
        ProcessResult r = run_vornex(
            {"--data", game.str(), "--cd", cue, "--screenshot", shot, "--trace", "--run-ms", "500"},
            work.str());
        EXPECT_EQ(r.status, 0);
        const std::string using_line = "CD audio: using " + cue + "\n";
        ASSERT_EQ(r.err.rfind(using_line, 0), 0u) << r.err;
        // The "using" line is removed because it holds the sheet's path, which differs between the
        // two runs. The rest must be identical.
        traces[k] = r.err.substr(using_line.size());
    }
    EXPECT_EQ(traces[0], traces[1]);
    const std::string no_picture = "graphic: cannot load ''\n";
    // Each shot first reports its missing picture and then the CD track it plays.
    EXPECT_EQ(traces[1], trace_line("startshot", "STARTSHOT") + no_picture +
                             "CD: track 1, 75 frames from 0\nCD: track 2, 95 frames from 10\n" +
                             trace_line("NEXT", "KESP/NEXT") + no_picture +
                             "CD: track 3, 150 frames from 0\nscreenshot: " + shot + "\n");
}

}  // namespace
