// vornex --check and --graph on discs written by the authoring library: a small disc that
// checks clean, the same disc with one fault at a time, and the demo disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/generated_game.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "author/sound.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Builds an image whose colour index changes every 9 columns and every 7 rows, wrapped to the 1 <<
// depth colours, with one palette entry per colour; for depth 4 that is 16. Compression 0 gives
// the plain-row form that the beam overlay uses.
IlbmContent picture(int width, int height, int depth, uint8_t compression = 1) {
    IlbmContent c;
    c.image = IndexedImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            c.image.set(x, y, static_cast<uint8_t>((x / 9 + y / 7) % (1 << depth)));
    c.depth = depth;
    c.compression = compression;
    std::vector<uint32_t> palette;
    for (int i = 0; i < (1 << depth); ++i)
        palette.push_back(0x0B0503u * static_cast<uint32_t>(i + 1));
    c.palette = palette;
    return c;
}

// Marks the avenue with flags 1, which the graph shows as remember; the shot it leads to then gets
// a return edge back.
DraftAvenue remember(std::string_view target) {
    DraftAvenue a = go_to(target);
    a.flags = 1;
    return a;
}

// A disc of three shots in two languages that uses a picture, an overlay in plain rows, an
// overlay under LANGUAGE_DIR:, a sound, music through MUSIC.SUB and a CD range. The faults
// change it before it is written.
struct Disc {
    // Written as STARTSHOT, KESP/HALL and KESP/NOTE; extra_shots adds more shots at the paths
    // given.
    DraftShot start, hall, note;
    std::vector<std::pair<std::string, DraftShot>> extra_shots;
    // Kept as bytes so a fault can cut the overlay before write runs.
    Bytes beam = ilbm_file(picture(320, 200, 2, 0));
    // Fault switches that write reads: a French label missing its first four bytes, no THEME.VOC
    // file, and no CUE sheet.
    bool french_label_broken = false;
    bool theme = true;
    bool cue_sheet = true;
    std::function<Bytes(Bytes)> note_file = [](Bytes b) { return b; };  // damages KESP/NOTE

    // hall and note both lead back to startshot, so every shot is reachable and none is a dead
    // end. note's only way out is its key 1 avenue_doing(3), and the dead-end fault swaps that for
    // avenue_doing(0).
    Disc() {
        start.graphics.picture = "ROOM.PIC";
        start.graphics.overlays = {"BEAM.LBL", "LABEL.LBL", ""};
        start.audio = DraftAudio{"THEME", 4, 0};
        start.events = {hotspot(10, 10, 100, 100, {go_to("hall")}),
                        key_event(3, {remember("note")}), key_event(12, {avenue_doing(4)})};
        hall.graphics.picture = "ROOM.PIC";
        hall.audio = DraftAudio{"DRIP.8SV", 2, 1};
        hall.cd = DraftCd{2, 3, 0, 1, 0, 0, 2, 0};  // track 2 from second 1 to second 2
        hall.events = {hotspot(0, 0, 319, 199, {go_to("startshot")}),
                       key_event(1, {go_to("startshot")})};
        note.graphics.picture = "ROOM.PIC";
        note.events = {key_event(1, {avenue_doing(3)})};
    }

    // Each ASSERT_TRUE returns from write on the first failed write, leaving the later files
    // unwritten.
    void write(const TempDir& dir) const {
        ASSERT_TRUE(write_file(dir / "STARTSHOT", dtv3_shot(start)));
        ASSERT_TRUE(write_file(dir / "KESP/HALL", dtv3_shot(hall)));
        // note_file sees the finished shot bytes, so a fault can replace or alter them.
        ASSERT_TRUE(write_file(dir / "KESP/NOTE", note_file(dtv3_shot(note))));
        for (const auto& [path, shot] : extra_shots)
            ASSERT_TRUE(write_file(dir / path, dtv3_shot(shot)));
        ASSERT_TRUE(write_file(dir / "KESP/ROOM.PIC", ilbm_file(picture(320, 200, 4))));
        ASSERT_TRUE(write_file(dir / "KESP/BEAM.LBL", beam));
        ASSERT_TRUE(write_file(dir / "KESP/ENGLISH/LABEL.LBL", ilbm_file(picture(64, 20, 1))));
        // Both languages get the same picture. The fault drops the French copy's first four bytes,
        // so it no longer starts as an IFF file and only the french check fails.
        const Bytes label = ilbm_file(picture(64, 20, 1));
        ASSERT_TRUE(
            write_file(dir / "KESP/FRENCH/LABEL.LBL",
                       french_label_broken ? Bytes(label.begin() + 4, label.end()) : label));
        // FILES.MAP sends LABEL.LBL through LANGUAGE_DIR:, so the overlay is looked up once per
        // language under KESP/ENGLISH and KESP/FRENCH.
        ASSERT_TRUE(write_text_file(dir / "KESP/FILES.MAP", "LABEL.LBL=LANGUAGE_DIR:LABEL.LBL\n"));
        // 400 bytes of 8-bit sample data, reused below as the VOC sound body.
        Bytes drip;
        for (int i = 0; i < 400; ++i)
            drip.push_back(static_cast<uint8_t>(i * 13));
        ASSERT_TRUE(write_file(dir / "KESP/DRIP.8SV", svx_file(8000, 65536, drip)));
        // MUSIC.SUB maps the music name THEME to a path with a backslash, and the checker's
        // message quotes that path as written.
        ASSERT_TRUE(write_text_file(dir / "KESP/MUSIC.SUB", "THEME !MUSIC\\THEME.VOC\n"));
        if (theme) {
            ASSERT_TRUE(write_file(
                dir / "KESP/MUSIC/THEME.VOC",
                VocWriter().sound(voc_time_constant(8000), 0, drip).terminator().bytes()));
        }
        // A data track, then three seconds of audio.
        BinImage bin = cue_bin_image("disc.bin", {{false, 0, 30}, {true, 0, 225}});
        // Without the sheet, disc.bin is still written, but the CD cue in hall has no audio track
        // to play.
        if (cue_sheet) {
            ASSERT_TRUE(write_text_file(dir / "game.cue", bin.sheet));
        }
        ASSERT_TRUE(write_file(dir / "disc.bin", bin.image));
    }
};

// The overlay in plain rows (80 bytes a row) cut 30 bytes into row `row`.
Bytes beam_cut_in_row(const Bytes& beam, size_t row) {
    const std::string tag = "BODY";
    const auto body = std::search(beam.begin(), beam.end(), tag.begin(), tag.end());
    // Skips the 4-byte BODY tag and its 4-byte length to reach the first row. At 320 pixels and
    // depth 2, a plain row is 2 planes of 40 bytes, hence 80. Cutting at row 61 leaves rows 0 to
    // 60 whole and 30 bytes of row 61.
    const size_t data = static_cast<size_t>(body - beam.begin()) + 8;
    return Bytes(beam.begin(), beam.begin() + static_cast<long>(data + row * 80 + 30));
}

std::string text_of(const std::string& path) {
    const Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

struct Checked {
    // status stays -1 until a run fills it in.
    int status = -1;
    std::vector<std::string> problems;
    std::string summary;
    std::string out;
};

Checked check(const TempDir& dir, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--check", "--data", dir.str()};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = run_vornex(args);
    Checked c;
    c.status = r.status;
    c.out = r.out;
    // Each stdout line starting with check: becomes the summary, and every other line counts as
    // one problem.
    for (const std::string& line : lines_of(r.out)) {
        if (line.starts_with("check: "))
            c.summary = line;
        else
            c.problems.push_back(line);
    }
    return c;
}

TEST(Check, TheSmallDiscChecksClean) {
    TempDir dir("vornex-check");
    Disc().write(dir);
    const Checked c = check(dir);
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_TRUE(c.problems.empty()) << c.out;
    EXPECT_EQ(c.summary,
              "check: 3 shots read, 3 reachable, 0 unreachable, 0 dead ends, 10 files checked, "
              "0 problems (english, french)");
}

// Every fault must leave exactly one problem line and exit status 1. counts picks out the
// reachability part of the summary, which changes only for the orphan, the dead end and the
// unreadable note.
TEST(Check, EachFaultIsReportedOnceWithItsShotAndReason) {
    struct Case {
        const char* name;
        std::function<void(Disc&)> fault;
        std::string line;
        const char* counts;  // the summary's middle part
    };
    const Case cases[] = {
        {"missing picture", [](Disc& d) { d.hall.graphics.picture = "GONE.PIC"; },
         "KESP/HALL: picture 'GONE.PIC' is missing", "3 reachable, 0 unreachable, 0 dead ends"},
        {"truncated overlay", [](Disc& d) { d.beam = beam_cut_in_row(d.beam, 61); },
         "STARTSHOT: overlay 'BEAM.LBL' is truncated (BODY ends at row 61 of 200)",
         "3 reachable, 0 unreachable, 0 dead ends"},
        {"avenue to a missing shot",
         [](Disc& d) { d.start.events[0].avenues.push_back(go_to("nowhere")); },
         "STARTSHOT: hotspot 1: avenue to shot 'nowhere': no such shot",
         "3 reachable, 0 unreachable, 0 dead ends"},
        {"unreachable shot",
         [](Disc& d) {
             // A copy of note whose only key goes to startshot. It leads out, so it is no dead
             // end, but nothing leads in.
             DraftShot orphan = d.note;
             orphan.events = {key_event(1, {go_to("startshot")})};
             d.extra_shots.push_back({"KESP/ORPHAN", orphan});
         },
         "KESP/ORPHAN: unreachable from the start shot", "3 reachable, 1 unreachable, 0 dead ends"},
        {"dead end", [](Disc& d) { d.note.events = {key_event(1, {avenue_doing(0)})}; },
         "KESP/NOTE: dead end: no hotspot, key, button or timer leads out of this shot",
         "3 reachable, 0 unreachable, 1 dead end"},
        {"CD range past its track", [](Disc& d) { d.hall.cd->end_second = 5; },
         "KESP/HALL: CD track 2: the range 00:01:00 to 00:05:00 runs past the end of the track "
         "(00:03:00)",
         "3 reachable, 0 unreachable, 0 dead ends"},
        {"MUSIC.SUB entry to a missing file", [](Disc& d) { d.theme = false; },
         "STARTSHOT: music 'THEME': its file 'MUSIC\\THEME.VOC' (MUSIC.SUB) is missing",
         "3 reachable, 0 unreachable, 0 dead ends"},
        {"a shot file that cannot be read",
         [](Disc& d) { d.note_file = [](Bytes) {
                           // Four bytes that match neither shot format. The problem is reported at
                           // the STARTSHOT avenue that names note, and note drops out of the
                           // reachable count.
                           return Bytes{'n', 'o', 't', 'e'};
                       }; },
         "STARTSHOT: key 1: avenue to shot 'note' cannot be read: neither a DTV3 nor a VER2SHOT "
         "shot file",
         "2 reachable, 0 unreachable, 0 dead ends"},
        {"a shot file shorter than its FORM",
         [](Disc& d) {
             // Rewrites the big-endian FORM length in bytes 4 to 7 to claim 20 bytes more than
             // follow it. For a 100-byte file the length becomes 92 + 20 = 112.
             d.note_file = [](Bytes b) {
                 const uint32_t form = static_cast<uint32_t>(b.size() - 8 + 20);
                 for (int i = 0; i < 4; ++i)
                     b[4 + i] = static_cast<uint8_t>(form >> (24 - 8 * i));
                 return b;
             };
         },
         "KESP/NOTE: shot file is truncated (the file ends 20 bytes before its FORM does)",
         "3 reachable, 0 unreachable, 0 dead ends"},
        {"no CUE sheet for the CD cues", [](Disc& d) { d.cue_sheet = false; },
         "CD audio: no CUE sheet with audio tracks was found (1 CD cue plays nothing; name one "
         "with --cd FILE.cue)",
         "3 reachable, 0 unreachable, 0 dead ends"},
        {"a file broken in one language", [](Disc& d) { d.french_label_broken = true; },
         "STARTSHOT: overlay 'LABEL.LBL' cannot be read: not an IFF file (in french)",
         "3 reachable, 0 unreachable, 0 dead ends"},
    };
    // A fresh directory and Disc for each case, so only one fault is present at a time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("vornex-check");
        Disc disc;
        c.fault(disc);
        disc.write(dir);
        const Checked r = check(dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.problems, std::vector<std::string>{c.line}) << r.out;
        // The comma after the counts keeps 1 dead end from matching 1 dead ends.
        EXPECT_NE(r.summary.find(std::string(c.counts) + ", "), std::string::npos) << r.summary;
        // The singular problem and the list of languages checked are part of the summary format.
        EXPECT_TRUE(r.summary.ends_with(" checked, 1 problem (english, french)")) << r.summary;
    }
}

TEST(Check, LanguageOptionAndJson) {
    TempDir dir("vornex-check");
    Disc disc;
    disc.french_label_broken = true;
    disc.write(dir);

    // --lang, matched without case, limits the check to one language, and the message then drops
    // the (in french) suffix.
    Checked c = check(dir, {"--lang", "FRENCH"});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.problems, std::vector<std::string>{
                              "STARTSHOT: overlay 'LABEL.LBL' cannot be read: not an IFF file"});
    EXPECT_TRUE(c.summary.ends_with("1 problem (french)")) << c.summary;
    c = check(dir, {"--lang", "english"});
    EXPECT_EQ(c.status, 0) << c.out;

    // Without --lang, the JSON report covers both languages and lists the languages each problem
    // appears in.
    const ProcessResult json = run_vornex({"--check", "--json", "--data", dir.str()});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out,
              "{\n"
              "  \"languages\": [\"english\", \"french\"],\n"
              "  \"problems\": [\n"
              "    {\"shot\": \"STARTSHOT\", \"message\": \"overlay 'LABEL.LBL' cannot be read: "
              "not an IFF file\", \"languages\": [\"french\"]}\n"
              "  ],\n"
              "  \"summary\": {\"shots_read\": 3, \"reachable\": 3, \"unreachable\": 0, "
              "\"dead_ends\": 0, \"files_checked\": 10, \"problems\": 1}\n"
              "}\n");
    // When python3 is on the path, json.tool also parses the report; otherwise this part is
    // skipped.
    if (have_program("python3")) {
        TempDir out("vornex-check-json");
        ASSERT_TRUE(write_text_file(out / "report.json", json.out));
        ProcessSpec parse;
        parse.args = {"python3", "-m", "json.tool", out / "report.json"};
        EXPECT_EQ(run_process(parse).status, 0);
    }
}

TEST(Check, ADiscThatCannotBeUsed) {
    TempDir dir("vornex-check");
    // A data directory that does not exist is reported on stderr, with nothing on stdout.
    const ProcessResult none = run_vornex({"--check", "--data", dir / "nowhere"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "check: cannot read the game files in " + (dir / "nowhere") + "\n");
    EXPECT_EQ(none.out, "");
    // --json without --check is refused with status 1.
    const ProcessResult lone_json = run_vornex({"--json", "--data", dir.str()});
    EXPECT_EQ(lone_json.status, 1);
    EXPECT_EQ(lone_json.err, "check: --json goes with --check\n");
}

TEST(Graph, DotThatGraphvizReads) {
    TempDir dir("vornex-graph");
    Disc disc;
    // A missing target and an orphan give the graph a missing-shot node and an unreachable node.
    disc.start.events[0].avenues.push_back(go_to("nowhere"));
    DraftShot orphan = disc.note;
    orphan.events = {key_event(1, {go_to("startshot")})};
    disc.extra_shots.push_back({"KESP/ORPHAN", orphan});
    disc.write(dir);
    const std::string dot = dir / "shots.dot";
    const ProcessResult r = run_vornex({"--graph", dot, "--data", dir.str()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = text_of(dot);
    // No .tmp file may be left beside the output.
    EXPECT_FALSE(fs::exists(dot + ".tmp"));
    const std::vector<std::string> expected = {
        "  \"STARTSHOT\" [label=\"startshot\\nROOM.PIC\"];",
        "  \"missing: nowhere\" [label=\"nowhere\\nno such shot\", shape=octagon, style=dashed, "
        "color=\"#c02020\", fontcolor=\"#c02020\"];",
        "  \"KESP/ORPHAN\" [label=\"ORPHAN\\nROOM.PIC\\n(unreachable)\", style=\"rounded,dashed\", "
        "color=\"#888888\", fontcolor=\"#666666\"];",
        "  \"STARTSHOT\" -> \"KESP/HALL\" [label=\"hotspot 1\"];",
        "  \"STARTSHOT\" -> \"KESP/NOTE\" [label=\"key 1 (remember)\", style=bold];",
        "  \"KESP/NOTE\" -> \"STARTSHOT\" [label=\"return\\nbutton B\", style=dashed, "
        "color=\"#3060a0\", fontcolor=\"#3060a0\"];",
        "  \"STARTSHOT\" -> \"end of play\" [label=\"Escape\"];",
    };
    const std::vector<std::string> lines = lines_of(text);
    // Each expected line must appear whole, in any order; other lines and their order are not
    // checked.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << text;

    // The text checks above run even without Graphviz. The render loop covers this graph and a
    // freshly drawn demo graph, the one given by the empty source.
    if (!have_program("dot")) GTEST_SKIP() << "graphviz is needed (scripts/install-deps)";
    for (const std::string& source : {dot, std::string()}) {
        std::string graph = source;
        if (graph.empty()) {
            graph = dir / "demo.dot";
            ASSERT_EQ(run_vornex({"--graph", graph, "--data", VORNEX_DEMO_DATA}).status, 0);
        }
        ProcessSpec render;
        render.args = {"dot", "-Tsvg", graph, "-o", graph + ".svg"};
        const ProcessResult d = run_process(render);
        EXPECT_EQ(d.status, 0) << d.err;
        EXPECT_EQ(d.err, "");
        // An SVG over 1000 bytes is taken as a real drawing.
        EXPECT_GT(fs::file_size(graph + ".svg"), 1000u);
    }
}

// Return edges from the many remembering shots in the generated game must all point at one shared
// return node, whose label says how many shots can return.
TEST(Graph, ManyShotsThatRememberShareOneReturnTarget) {
    TempDir dir("vornex-graph");
    write_generated_game(dir.str(), 40, 7);
    const std::string dot = dir / "shots.dot";
    ASSERT_EQ(run_vornex({"--graph", dot, "--data", dir.str()}).status, 0);
    size_t returns = 0;
    bool node = false;
    for (const std::string& line : lines_of(text_of(dot))) {
        // node stays true once the shared return node's line has been seen.
        node =
            node || (line.starts_with("  \"return\" [label=\"back to the shot that remembered (") &&
                     line.find(" shots can)\"") != std::string::npos);
        if (line.find("[label=\"return\\n") != std::string::npos) {
            ++returns;
            EXPECT_NE(line.find(" -> \"return\" "), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(node);
    EXPECT_GT(returns, 20u);
}

// The demo disc must produce exactly this one summary line and no problem lines.
TEST(Check, TheDemoDiscChecksClean) {
    const ProcessResult r = run_vornex({"--check", "--data", VORNEX_DEMO_DATA});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "check: 17 shots read, 17 reachable, 0 unreachable, 0 dead ends, 72 files checked, "
              "0 problems (english, french)\n");
}

}  // namespace
