// The demo disc: the same bytes on every build, every file its shots use is there and plays,
// and the player can play it by itself for ten minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "author/files.h"
#include "author/font.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "demodisc/disc.h"
#include "demodisc/texts.h"
#include "picture/picture.h"
#include "shot/shot.h"
#include "sound/cd.h"
#include "sound/cues.h"
#include "sound/decode.h"
#include "sound/mixer.h"
#include "support/process.h"

namespace fs = std::filesystem;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

ProcessResult run_demodisc(const std::string& dir) {
    ProcessSpec process;
    process.args = {VORNEX_DEMODISC, dir};
    process.timeout_seconds = 600;
    return run_process(process);
}

// The disc, written by the tool once for all the tests here.
const std::string& demo_disc() {
    // The TempDir is static, so the disc written on the first call stays on disk for the rest of
    // the test program. The lambda runs only once. If the tool fails, the failure is a non-fatal
    // EXPECT in whichever test asked first. The path is still returned, so later tests fail on the
    // contents instead.
    static TempDir dir("vornex-demo");
    static const std::string disc = [] {
        const std::string path = dir / "disc";
        const ProcessResult r = run_demodisc(path);
        EXPECT_EQ(r.status, 0) << r.err;
        return path;
    }();
    return disc;
}

// Every file below `dir` by its relative path.
std::map<std::string, Bytes> read_tree(const fs::path& dir) {
    // Keys are generic relative paths with forward slashes, so maps read from two directories line
    // up name by name. Passing `ec` makes a directory that cannot be opened give an empty map
    // instead of throwing.
    std::map<std::string, Bytes> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).generic_string()] = read_file(entry.path());
    return files;
}

// A shot file is either an IFF FORM whose type at offset 8 is DTV3 (bytes 4 to 7 are the chunk
// length, so they are skipped) or a file that starts with the 12-byte tag VER2SHOTSCNF. Both
// branches need 12 bytes first, so memcmp never reads past the end.
bool is_shot_file(const Bytes& b) {
    return (b.size() >= 12 && std::memcmp(b.data(), "FORM", 4) == 0 &&
            std::memcmp(b.data() + 8, "DTV3", 4) == 0) ||
           (b.size() >= 12 && std::memcmp(b.data(), "VER2SHOTSCNF", 12) == 0);
}

// Runs the tool a second time into a fresh directory. That tree, and the tree at VORNEX_DEMO_DATA,
// must each match the shared disc exactly: the same names and the same bytes.
TEST(DemoDisc, IsTheSameOnEveryBuild) {
    TempDir again("vornex-demo-again");
    const ProcessResult r = run_demodisc(again / "disc");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto first = read_tree(demo_disc());
    // read_tree gives an empty map when it fails, so without this floor two missing discs would
    // compare equal and pass.
    ASSERT_GT(first.size(), 50u);
    for (const fs::path& other : {fs::path(again / "disc"), fs::path(VORNEX_DEMO_DATA)}) {
        const auto second = read_tree(other);
        std::vector<std::string> names_a, names_b;
        for (const auto& [name, bytes] : first)
            names_a.push_back(name);
        for (const auto& [name, bytes] : second)
            names_b.push_back(name);
        // The names are compared first, as sorted vectors in map order. Once they match,
        // second.at(name) below cannot throw.
        ASSERT_EQ(names_a, names_b) << other;
        for (const auto& [name, bytes] : first)
            EXPECT_TRUE(bytes == second.at(name)) << name << " differs in " << other;
    }
}

// The cases show that demo_disc_write replaces a directory only when it holds the marker file.
// Otherwise it returns an error and leaves the old files in place. The third case checks that a
// trailing separator changes none of this.
TEST(DemoDisc, ReplacesAnEarlierDiscButNoOtherDirectory) {
    struct Case {
        const char* what;
        bool marked;           // the directory holds the file that marks a demo disc
        const char* spelling;  // appended to the directory's path
        bool replaced;
    };
    const Case cases[] = {
        {"a directory of other files", false, "", false},
        {"an earlier demo disc", true, "", true},
        {"an earlier demo disc named with a trailing separator", true, "/", true},
    };
    // The new disc is just the marker (with "new" in it) and a three-byte STARTSHOT. That is
    // enough to tell afterwards whether the directory was swapped.
    const std::vector<DiscFile> disc = {{DEMO_DISC_MARKER, {'n', 'e', 'w'}},
                                        {"STARTSHOT", {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("vornex-demo-replace");
        const fs::path target = dir / "disc";
        // The stray file shows what happened. If it survives, nothing was replaced. If it is gone,
        // the old contents were removed and not merged with the new ones.
        ASSERT_TRUE(write_text_file(target / "KESP/STRAY.PIC", "stray"));
        if (c.marked) {
            ASSERT_TRUE(write_text_file(target / DEMO_DISC_MARKER, "old"));
        }
        // The spelling is "" or "/". With "/", the checks below still look at dir / "disc", so
        // both spellings must reach the same directory.
        const std::string error = demo_disc_write(target.string() + c.spelling, disc);
        EXPECT_EQ(error.empty(), c.replaced) << error;
        EXPECT_EQ(fs::exists(target / "KESP/STRAY.PIC"), !c.replaced);
        EXPECT_EQ(read_file(target / "STARTSHOT") == Bytes({1, 2, 3}), c.replaced);
        // No sibling named disc.new may be left behind, whether the write succeeded or was
        // refused.
        EXPECT_FALSE(fs::exists(dir / "disc.new"));
        if (!c.replaced) {
            EXPECT_NE(error.find("holds other files"), std::string::npos) << error;
        }
    }
}

TEST(DemoDisc, TheFontDrawsEveryText) {
    for (Lang lang : {Lang::ENGLISH, Lang::FRENCH}) {
        for (const std::string& text : all_texts(lang)) {
            // font_missing gives the characters with no glyph. Only the first one is printed, as a
            // hex code point, and 0 is a placeholder that is printed only when nothing is missing.
            const std::u32string missing = font_missing(text);
            EXPECT_TRUE(missing.empty()) << lang_dir(lang) << ": no glyph for U+" << std::hex
                                         << static_cast<uint32_t>(missing.empty() ? 0 : missing[0])
                                         << " in \"" << text << "\"";
        }
    }
}

// ---- The walk through the shot graph, with the player's own readers.

struct Walk {
    // This is the root of the disc. relative() makes shot paths relative to it, so they compare
    // with read_tree's names.
    std::string dir;
    // Problems are collected instead of failing at once, so one run lists every broken reference
    // on the disc.
    std::vector<std::string> problems;
    // These feature names are checked later against the test's wanted list. The set needs the
    // exact spellings used here.
    std::set<std::string> seen;  // features of the player the disc uses
    std::set<std::string> shot_files;
    // This holds the targets of avenues whose action runs an external program. Such avenues are
    // not followed as shots.
    std::set<std::string> externals;

    void problem(const std::string& s) { problems.push_back(s); }

    std::string relative(const std::string& full) const {
        return fs::relative(fs::path(full), fs::path(dir)).generic_string();
    }

    void picture(const char* name, bool main, const std::string& where) {
        // The name is looked up through the game file index. A name that does not resolve, or a
        // file that does not load, is recorded as a problem. The feature flags are then skipped.
        const char* path = resolve_game_file(name);
        PicturePtr p = path ? picture_load(path) : nullptr;
        if (!p) {
            problem("graphic: cannot load '" + std::string(name) + "' in " + where);
            return;
        }
        // The start shot's main picture is passed with main true, and each non-empty overlay with
        // false. So "overlay" is seen only for the latter.
        if (!main) seen.insert("overlay");
        if (p->depth == 8) seen.insert("picture with 8 planes");
        if (p->depth < 6) seen.insert("picture with fewer planes");
        if (p->ham) seen.insert("hold-and-modify picture");
        if (p->half_brite) seen.insert("extra-half-brite picture");
        if (p->hires) seen.insert("hires picture");
        if (p->interlaced) seen.insert("interlaced picture");
        if (p->frame_count > 0) seen.insert("animation");
        for (const AnimFrame& f : p->frames)
            if (f.has_frame_palette) seen.insert("animation frame palette");
    }

    // Starts the cue as the player does; returns what the channel then plays, if anything.
    static Playlist played(const AudioCue* cue, int32_t channel) {
        // This goes through the player's own cue code on the global mixer. It then copies the
        // channel's segments only if the cue left the channel active.
        audio_cue_start(cue);
        MixerChannel& c = mixer.channels[channel];
        Playlist list = c.active ? c.segments : Playlist{};
        // The channel is stopped before returning, so the next cue starts from an idle mixer.
        mixer_stop(channel);
        for (const SoundSegment& seg : list)
            if (seg.frames <= 0) return {};
        return list;
    }

    void audio(const AudioCue* cue, const std::string& where) {
        if (!cue) return;
        const std::string name = cue->name;
        switch (cue->kind) {
            case AUDIO_STOP:
                seen.insert("stop cue");
                break;
            case AUDIO_SOUND_A:
            case AUDIO_SOUND_B: {
                seen.insert(cue->kind == AUDIO_SOUND_A ? "sound cue A" : "sound cue B");
                const Playlist list = played(cue, MIXER_SOUND);
                if (list.empty()) {
                    problem("sound: cannot play '" + name + "' in " + where);
                    break;
                }
                // The file is resolved again to read its raw bytes. A leading "FORM" marks an 8SVX
                // sound, and anything else counts as a plain sample.
                const Bytes file = read_file(resolve_game_file(cue->name));
                seen.insert(file.size() > 4 && std::memcmp(file.data(), "FORM", 4) == 0
                                ? "8SVX sound"
                                : "plain sample sound");
                // A repeat of 0 on the first segment is what marks an endless sound here. The
                // music branch applies the same reading to each segment, and a repeat above 1
                // counts as a counted section.
                if (list[0].repeat == 0) seen.insert("endless sound");
                break;
            }
            case AUDIO_MUSIC: {
                seen.insert("music cue");
                const Playlist list = played(cue, MIXER_MUSIC);
                if (list.empty()) {
                    problem("music: cannot play '" + name + "' in " + where);
                    break;
                }
                for (const SoundSegment& s : list) {
                    if (s.repeat == 0) seen.insert("music with an endless repeat section");
                    if (s.repeat > 1) seen.insert("music with a counted repeat section");
                }
                break;
            }
            case AUDIO_MUSIC_FILE: {
                seen.insert("music file cue");
                audio_cue_start(cue);
                const MixerChannel& music = mixer.channels[MIXER_MUSIC];
                // A module counts as playing only when the music channel is active with exactly
                // one segment and that segment has a stream.
                if (!music.active || music.segment_count != 1 || !music.segments[0].stream)
                    problem("music: cannot play the module '" + name + "' in " + where);
                mixer_stop(MIXER_MUSIC);
                break;
            }
            default:
                problem("cue of kind " + std::to_string(cue->kind) + " in " + where);
        }
    }

    void cd(const CdCue* cue, const std::string& where) {
        if (!cue) return;
        static const char* const MODES[] = {"CD stop", "CD track A", "CD track B", "CD range"};
        // The mode is range-checked before it indexes MODES, so an unknown mode is a problem and
        // never an out-of-bounds read.
        if (cue->mode < 0 || cue->mode > 3) {
            problem("CD cue of mode " + std::to_string(cue->mode) + " in " + where);
            return;
        }
        seen.insert(MODES[cue->mode]);
        if (cue->mode == CD_MODE_STOP) return;
        // The track must lie between 1 and 99 before it indexes cd_audio.tracks, and that track
        // must be marked as audio.
        if (cue->track < 1 || cue->track > 99 || !cd_audio.tracks[cue->track].is_audio) {
            problem("CD: no audio track " + std::to_string(cue->track) + " for " + where);
            return;
        }
        if (std::string(cd_audio.tracks[cue->track].path).ends_with(".WAV"))
            seen.insert("CD track in a WAVE file");
        cd_cue_start(cue);
        const MixerChannel& channel = mixer.channels[MIXER_CD];
        const int32_t frames = channel.segments.empty() ? 0 : channel.segments[0].frames;
        if (!channel.active || frames <= 0)
            problem("CD: track " + std::to_string(cue->track) + " does not play for " + where);
        if (cue->mode == CD_MODE_RANGE) {
            // Minute:second:frame becomes a sector count at 75 sectors per second. For example,
            // 0:02:00 to 0:03:15 gives 150 and 240, so 90 sectors. The channel must then hold 90
            // times CD_SECTOR_FRAMES frames.
            const int32_t start =
                (cue->start_minute * 60 + cue->start_second) * 75 + cue->start_frame;
            const int32_t end = (cue->end_minute * 60 + cue->end_second) * 75 + cue->end_frame;
            if (frames != (end - start) * CD_SECTOR_FRAMES)
                problem("CD: the range of " + where + " plays " + std::to_string(frames) +
                        " frames");
        }
        mixer_stop(MIXER_CD);
    }

    // Reads every shot reachable from the start shot; returns the shots in the order met.
    std::vector<std::string> run() {
        // This is a breadth-first walk. `queued` holds every name ever put in the queue, so each
        // shot is read once however many avenues lead to it. Shots that fail to load are still
        // listed in the order.
        std::deque<std::string> queue{"startshot"};
        std::set<std::string> queued{"startshot"};
        std::vector<std::string> order;
        while (!queue.empty()) {
            const std::string name = queue.front();
            queue.pop_front();
            order.push_back(name);
            std::string path;
            // shot_read fills `path` with the file it found. That path feeds both shot_files and
            // the check on the file's header.
            ShotPtr shot = shot_read(name.c_str(), &path);
            if (!shot) {
                problem("shot: cannot load '" + name + "'");
                continue;
            }
            shot_files.insert(relative(path));
            const Bytes file = read_file(path);
            // The header test looks only at the 8-byte VER2SHOT prefix. Every other file that
            // loaded counts as DTV3.
            seen.insert(file.size() > 8 && std::memcmp(file.data(), "VER2SHOT", 8) == 0
                            ? "VER2SHOT shot"
                            : "DTV3 shot");
            seen.insert(shot->fade ? "shot with a fade" : "shot without a fade");
            if (shot->input_mode != 0) seen.insert("shot that hides the pointer");
            if (shot->anim_fps > 0) seen.insert("animation speed");
            if (shot->anim_loops > 0) seen.insert("animation passes");
            picture(shot->picture, true, name);
            for (const char* overlay : shot->overlays)
                if (overlay[0]) picture(overlay, false, name);
            audio(shot->audio_cue.get(), name);
            cd(shot->cd_cue.get(), name);
            for (size_t i = 0; i < shot->events.size(); ++i) {
                const ShotEvent& e = shot->events[i];
                const std::string where = name + " event " + std::to_string(i);
                if (e.kind == EVENT_BUTTON_B) seen.insert("button B");
                if (e.kind >= EVENT_KEY_0 && e.kind <= EVENT_KEY_9) seen.insert("digit key");
                if (e.kind == EVENT_KEY_ESCAPE) seen.insert("Escape key");
                if (e.kind == EVENT_KEY_ENTER) seen.insert("Enter key");
                if (e.kind == EVENT_TIMER) seen.insert("timer");
                // An event with two or more points has a region. Exactly four points counts as a
                // plain hotspot, and any other count as a polygon.
                if (e.points.size() >= 2) {
                    seen.insert(e.points.size() == 4 ? "hotspot" : "polygon hotspot");
                    // Only earlier events are compared, so each pair is checked once. The
                    // bounding-box test includes the edges: boxes spanning 0–10 and 10–20 touch at
                    // 10 and count as overlapping.
                    for (size_t j = 0; j < i; ++j) {
                        const ShotEvent& o = shot->events[j];
                        if (o.points.size() >= 2 && o.left <= e.right && e.left <= o.right &&
                            o.top <= e.bottom && e.top <= o.bottom)
                            seen.insert("overlapping hotspots");
                    }
                }
                // These are the distinct weights of this event's avenues. More than one distinct
                // value is what counts as weighted avenues.
                std::set<int32_t> weights;
                for (const Avenue& a : e.avenues) {
                    weights.insert(a.weight);
                    if (a.weight <= 0)
                        problem("avenue of weight " + std::to_string(a.weight) + " in " + where);
                    if (a.frame_mask) seen.insert("frame mask");
                    if (a.flags & AVENUE_REMEMBER) seen.insert("remembered avenue");
                    static const char* const ACTIONS[] = {"none",   "shot", "external",
                                                          "return", "quit", "reset"};
                    // The action is bounds-checked before it indexes ACTIONS. Other values add no
                    // feature.
                    if (a.action >= 0 && a.action <= 5)
                        seen.insert(std::string("action ") + ACTIONS[a.action]);
                    // insert(...).second is true only the first time a name is queued, which keeps
                    // the walk from looping through cycles of shots.
                    if (a.action == ACTION_SHOT && queued.insert(a.target).second)
                        queue.push_back(a.target);
                    if (a.action == ACTION_EXTERNAL) externals.insert(a.target);
                    audio(a.audio_cue.get(), where);
                    cd(a.cd_cue.get(), where);
                }
                if (weights.size() > 1) seen.insert("weighted avenues");
            }
        }
        return order;
    }
};

// The file index, name tables, mixer and CD state are global. SetUp and TearDown reset all of
// them, so each language's walk, and every later test, starts from empty state.
class DemoWalk : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        file_index_clear();
        name_tables_clear();
        mixer_shutdown();
        mixer_open(false);
        cd_audio = CdAudio{};
    }
    void TearDown() override {
        mixer_shutdown();
        cd_audio = CdAudio{};
        file_index_clear();
        name_tables_clear();
    }
};

TEST_P(DemoWalk, EveryShotFindsEveryFileItUses) {
    Walk walk;
    walk.dir = demo_disc();
    // The language is set before the directory is indexed and the name tables are loaded.
    set_game_language(GetParam());
    index_directory(walk.dir.c_str(), "", 0);
    load_name_tables();

    // Standard error is captured around the CUE sheet load and the walk. Any warning the player's
    // readers print then ends up in `log` and fails the comparison below.
    CaptureStderr();
    // The CUE sheet is loaded before walk.run(), because cd() checks tracks in cd_audio.
    cue_sheet_load(std::nullopt, walk.dir.c_str());
    walk.run();
    const std::string log = GetCapturedStderr();
    // The one line is the CUE sheet's: no name needed the bare-name fallback, nothing failed.
    EXPECT_EQ(log, "CD audio: using " + walk.dir + "/kesp.cue\n");
    std::string problems;
    for (const std::string& p : walk.problems)
        problems += p + "\n";
    EXPECT_TRUE(walk.problems.empty()) << problems;

    // The walk reaches every shot file on the disc.
    std::set<std::string> on_disc;
    // Any file whose header looks like a shot but which no avenue reaches from startshot shows up
    // here, in on_disc only.
    for (const auto& [name, bytes] : read_tree(walk.dir))
        if (is_shot_file(bytes)) on_disc.insert(name);
    EXPECT_EQ(walk.shot_files, on_disc);
    // The deliberate dead end: a program the player does not run.
    EXPECT_EQ(walk.externals, std::set<std::string>{"RADIO.EXE"});

    // What of the player the disc exercises.
    const char* const wanted[] = {"DTV3 shot",
                                  "VER2SHOT shot",
                                  "shot with a fade",
                                  "shot without a fade",
                                  "shot that hides the pointer",
                                  "picture with 8 planes",
                                  "picture with fewer planes",
                                  "hold-and-modify picture",
                                  "extra-half-brite picture",
                                  "hires picture",
                                  "interlaced picture",
                                  "overlay",
                                  "animation",
                                  "animation frame palette",
                                  "animation speed",
                                  "animation passes",
                                  "hotspot",
                                  "polygon hotspot",
                                  "overlapping hotspots",
                                  "weighted avenues",
                                  "frame mask",
                                  "remembered avenue",
                                  "button B",
                                  "digit key",
                                  "Escape key",
                                  "Enter key",
                                  "timer",
                                  "action none",
                                  "action shot",
                                  "action external",
                                  "action return",
                                  "action quit",
                                  "action reset",
                                  "stop cue",
                                  "sound cue A",
                                  "sound cue B",
                                  "music cue",
                                  "music file cue",
                                  "8SVX sound",
                                  "plain sample sound",
                                  "endless sound",
                                  "music with an endless repeat section",
                                  "music with a counted repeat section",
                                  "CD stop",
                                  "CD track A",
                                  "CD track B",
                                  "CD range",
                                  "CD track in a WAVE file"};
    // Each wanted feature must have been met at least once somewhere in the walk.
    for (const char* w : wanted)
        EXPECT_TRUE(walk.seen.count(w)) << "the disc has no " << w;
}

// The same walk runs once per language, with the values passed to set_game_language.
INSTANTIATE_TEST_SUITE_P(Languages, DemoWalk, testing::Values("english", "french"));

// ---- Playing by itself.

TEST(DemoDisc, PlaysTenMinutesByItself) {
    // Shots are counted by header, the same way as in the walk. That count is the denominator of
    // the coverage check below.
    const std::string dir = demo_disc();
    size_t shots = 0;
    for (const auto& [name, bytes] : read_tree(dir))
        shots += is_shot_file(bytes);
    ASSERT_GT(shots, 8u);
    TempDir out("vornex-demo-play");
    const std::string png = out / "end.png";
    std::set<std::string> all_visited;
    // Three seeds each run ten minutes of game time with autoplay. The dummy SDL drivers mean no
    // display or audio device is needed.
    for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        ProcessSpec process;
        process.args = {VORNEX_BINARY, "--data",     dir,       "--screenshot", png, "--run-ms",
                        "600000",      "--autoplay", "--trace", "--seed",       seed};
        process.env = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "dummy"}};
        process.timeout_seconds = 600;
        const ProcessResult r = run_process(process);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0) << r.err;
        std::set<std::string> visited;
        int screenshots = 0;
        for (const std::string& line : lines_of(r.err)) {
            // A trace line reads "shot: name  [path]". The name lies between offset 6 and the two
            // spaces before the bracket.
            const size_t bracket = line.find("  [");
            if (line.starts_with("shot: ") && bracket != std::string::npos && line.ends_with("]")) {
                visited.insert(line.substr(6, bracket - 6));
            } else if (line == "screenshot: " + png) {
                ++screenshots;
            } else if (!(line.starts_with("CD: track ") || line.starts_with("CD audio: using ") ||
                         line == "avenue: external program 'RADIO.EXE' not supported")) {
                ADD_FAILURE() << "unexpected line: " << line;
            }
        }
        // Exactly one screenshot line is expected per run.
        EXPECT_EQ(screenshots, 1);
        // Most of the game is seen in ten minutes, whatever the seed.
        EXPECT_GE(visited.size() * 4, shots * 3) << visited.size() << " of " << shots << " shots";
        all_visited.insert(visited.begin(), visited.end());
    }
    std::string names;
    for (const std::string& v : all_visited)
        names += v + " ";
    // The union of shots seen across all seeds is recorded as a test property in the report. It is
    // not checked.
    RecordProperty("visited", names);
}

}  // namespace
