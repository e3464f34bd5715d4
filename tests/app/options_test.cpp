/*
 * Checks parse_command_line against tables of argument lists: the options each list sets, the
 * result it returns and exactly what it prints. The parse helper puts the program name in front,
 * builds argv from the strings and captures stdout and stderr around the call, so every case also
 * proves nothing else was printed. The usage text is pinned byte for byte, both from print_usage
 * and from the built program run with --help, and --version is matched against the forms the build
 * can produce.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/startup_error.h"
#include "app/version.h"
#include "author/files.h"
#include "support/process.h"

namespace {

// Compared byte for byte; "KESP\\" in the source is a single backslash in the output. Options such
// as --menu, --scale and --check are accepted below but are not listed here.
const char kUsageText[] =
    "Velmorrow - native player\n"
    "usage: vornex [options]\n"
    "  --data DIR        game CD directory (with STARTSHOT and KESP\\)\n"
    "  --lang NAME       english (default), french, german, spanish, italian, danish\n"
    "  --cd FILE.cue     CD image for the speech/music audio tracks\n"
    "  --fullscreen      start in fullscreen (toggle with F11 or Alt+Enter)\n"
    "  --square          square pixels with integer scaling instead of 4:3\n"
    "  --nosound         disable audio\n"
    "  --nofade          skip palette fades\n"
    "  --seed N          random seed (default: time based)\n"
    "  --start SHOT      start at another shot (default: startshot)\n"
    "  --trace           log every shot change\n"
    "  --autoplay        click random hotspots by itself (testing)\n"
    "  --screenshot F    run for --run-ms milliseconds, save F (.png) and quit\n"
    "  --run-ms N\n"
    "\n"
    "keys: mouse left/A/F1/keypad+ = button A, right/B/F2/keypad- = button B,\n"
    "      arrows/keypad move the pointer, F12 screenshot, Ctrl+Esc quits\n";

struct Parsed {
    CommandLine result;
    Options options;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    // The program name goes first, as main would get it; argv holds pointers into args, which
    // outlives the call.
    args.insert(args.begin(), "vornex");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    Parsed p;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.result = parse_command_line(static_cast<int>(argv.size()), argv.data(), &p.options);
    p.out = testing::internal::GetCapturedStdout();
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

TEST(CommandLine, UsageTextIsExact) {
    testing::internal::CaptureStdout();
    print_usage();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kUsageText);
}

TEST(CommandLine, OptionsAcceptedAndTheirEffects) {
    struct Case {
        std::vector<std::string> args;
        std::function<void(Options&)> expect;  // changes from the defaults
    };
    // The --run-ms rows show the number rule: leading blanks are skipped and text after the digits
    // is ignored (" 42ms" gives 42), text with no number and negatives give 0, and a value too
    // large for 32 bits stops at INT32_MAX.
    const Case cases[] = {
        {{}, [](Options&) {}},
        {{"--data", "/cd"}, [](Options& o) { o.data_dir = "/cd"; }},
        {{"--lang", "FRENCH"},
         [](Options& o) {
             // The name is kept as typed, upper case included.
             o.language = "FRENCH";
             o.language_given = true;
         }},
        {{"--lang", ""},
         [](Options& o) {
             // An empty name still counts as given.
             o.language = "";
             o.language_given = true;
         }},
        {{"--cd", "game.cue"}, [](Options& o) { o.cd_sheet = "game.cue"; }},
        {{"--start", "shot12"}, [](Options& o) { o.start_shot = "shot12"; }},
        {{"--screenshot", "out.png"}, [](Options& o) { o.screenshot_file = "out.png"; }},
        {{"--run-ms", "250"}, [](Options& o) { o.run_ms = 250; }},
        {{"--run-ms", "abc"}, [](Options& o) { o.run_ms = 0; }},
        {{"--run-ms", " 42ms"}, [](Options& o) { o.run_ms = 42; }},
        {{"--run-ms", "-5"}, [](Options& o) { o.run_ms = 0; }},
        {{"--run-ms", "99999999999"}, [](Options& o) { o.run_ms = INT32_MAX; }},
        {{"--seed", "0"},
         [](Options& o) {
             // Zero is a seed in its own right; seed_given tells it apart from the time-based
             // default.
             o.seed = 0;
             o.seed_given = true;
         }},
        {{"--seed", "-1"},
         [](Options& o) {
             // A negative seed wraps into 32 bits: -1 becomes 0xFFFFFFFF.
             o.seed = 0xFFFFFFFFu;
             o.seed_given = true;
         }},
        {{"--seed", "70000"},
         [](Options& o) {
             o.seed = 70000;
             o.seed_given = true;
         }},
        {{"--fullscreen"}, [](Options& o) { o.fullscreen = true; }},
        {{"--square"}, [](Options& o) { o.square = true; }},
        {{"--nosound"}, [](Options& o) { o.sound = false; }},
        {{"--nofade"}, [](Options& o) { o.nofade = true; }},
        {{"--trace"}, [](Options& o) { o.trace = true; }},
        {{"--autoplay"}, [](Options& o) { o.autoplay = true; }},
        {{"--menu"}, [](Options& o) { o.menu = true; }},
        {{"--continue"}, [](Options& o) { o.continue_game = true; }},
        // Value options take the next argument even when it starts with "-".
        {{"--data", "--trace"}, [](Options& o) { o.data_dir = "--trace"; }},
        // A later occurrence overrides an earlier one.
        {{"--start", "a", "--start", "b"}, [](Options& o) { o.start_shot = "b"; }},
        {{"LANGUAGE_DIR=French//"},
         [](Options& o) {
             // LANGUAGE_DIR= sets the language from its value, with trailing slashes and
             // backslashes removed.
             o.language = "French";
             o.language_given = true;
         }},
        {{"LANGUAGE_DIR=german\\/"},
         [](Options& o) {
             o.language = "german";
             o.language_given = true;
         }},
        {{"LANGUAGE_DIR=" + std::string(70, 'x')},
         [](Options& o) {
             // A 70-character value is cut to its first 63 characters.
             o.language = std::string(63, 'x');
             o.language_given = true;
         }},
        {{"LANGUAGE_DIR=" + std::string(62, 'x') + "//"},
         [](Options& o) {
             o.language = std::string(62, 'x');
             o.language_given = true;
         }},
        {{"-cd", "-c", "-Config", "--trace"}, [](Options& o) { o.trace = true; }},
        {{"--scale", "sharp"},
         [](Options& o) {
             // Mode names are lower case only ("Sharp" is rejected further down). A later --scale
             // replaces an earlier one, so sharp then nearest leaves the default mode while still
             // marking it as given.
             o.window.scale = ScaleMode::sharp;
             o.window.scale_given = true;
         }},
        {{"--scale", "smooth", "--square"},
         [](Options& o) {
             o.window.scale = ScaleMode::smooth;
             o.window.scale_given = true;
             o.square = true;
         }},
        {{"--scale", "sharp", "--scale", "nearest"},
         [](Options& o) { o.window.scale_given = true; }},
        {{"--nosound", "--lang", "danish", "--seed", "9", "--autoplay"},
         [](Options& o) {
             o.sound = false;
             o.language = "danish";
             o.language_given = true;
             o.seed = 9;
             o.seed_given = true;
             o.autoplay = true;
         }},
        // The disc tools and session files.
        {{"--check", "--json"},
         [](Options& o) {
             // Plain flags here: the result is still run_player.
             o.check = true;
             o.json = true;
         }},
        {{"--graph", "shots.dot"}, [](Options& o) { o.graph_file = "shots.dot"; }},
        {{"--record", "a.replay"}, [](Options& o) { o.record_file = "a.replay"; }},
        {{"--replay", "-"}, [](Options& o) { o.replay_file = "-"; }},
    };
    // Every row, including the single-dash words -cd, -c and -Config, which are passed over
    // without effect, must parse to run_player with no output.
    for (const Case& c : cases) {
        // The trace joins arguments as "[--lang][]", so an empty argument still shows.
        std::string joined;
        for (const std::string& a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        Parsed p = parse(c.args);
        Options expected;
        c.expect(expected);
        EXPECT_EQ(p.result, CommandLine::run_player);
        // Options are compared with == over the whole struct, so any field set by mistake fails
        // here.
        EXPECT_TRUE(p.options == expected);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
    }
}

TEST(CommandLine, UnknownOptionsHelpAndTheConversionTool) {
    struct Case {
        std::vector<std::string> args;
        CommandLine result;
        std::string err;
        bool usage;
    };
    // A value option at the end with no value is reported as the option itself, and parsing stops
    // at the first unknown word: --bogus before -h fails, while --help before --bogus succeeds. A
    // lone "-" is unknown, though --replay takes it as a value. --decode-voc is accepted only as
    // --decode-voc IN OUT with nothing else; with one file, or after another option, it is
    // unknown.
    const Case cases[] = {
        {{"--cd"}, CommandLine::exit_failed, "unknown option: --cd\n", true},
        {{"--trace", "--seed"}, CommandLine::exit_failed, "unknown option: --seed\n", true},
        {{"--replay"}, CommandLine::exit_failed, "unknown option: --replay\n", true},
        {{"--check", "--graph"}, CommandLine::exit_failed, "unknown option: --graph\n", true},
        {{"stray/path"}, CommandLine::exit_failed, "unknown option: stray/path\n", true},
        {{"--Trace"}, CommandLine::exit_failed, "unknown option: --Trace\n", true},
        {{"-"}, CommandLine::exit_failed, "unknown option: -\n", true},
        {{"--bogus", "-h"}, CommandLine::exit_failed, "unknown option: --bogus\n", true},
        {{"--decode-voc", "in.voc"},
         CommandLine::exit_failed,
         "unknown option: --decode-voc\n",
         true},
        {{"--trace", "--decode-voc", "a", "b"},
         CommandLine::exit_failed,
         "unknown option: --decode-voc\n",
         true},
        {{"--scale", "Sharp"},
         CommandLine::exit_failed,
         "unknown option: --scale Sharp (nearest, sharp or smooth)\n",
         true},
        {{"--scale"}, CommandLine::exit_failed, "unknown option: --scale\n", true},
        {{"-h"}, CommandLine::exit_ok, "", true},
        {{"--help", "--bogus"}, CommandLine::exit_ok, "", true},
        {{"--trace", "--help"}, CommandLine::exit_ok, "", true},
        {{"--decode-voc", "in.voc", "out.wav"}, CommandLine::decode_voc, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Parsed p = parse(c.args);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.err, c.err);
        // Usage goes to stdout on failure too, with only the error line on stderr.
        EXPECT_EQ(p.out, c.usage ? kUsageText : "");
    }
}

TEST(CommandLine, VersionPrintsTheVersionAndStopsThere) {
    const std::string version = std::string("vornex ") + vornex_version() + "\n";
    struct Case {
        std::vector<std::string> args;
        CommandLine result;
        std::string out;
    };
    // The first of --version and --help decides, and an unknown option before either fails first.
    // After --data, --version is only the directory's name, so the player runs with nothing
    // printed.
    const Case cases[] = {
        {{"--version"}, CommandLine::exit_ok, version},
        {{"--trace", "--version", "--bogus"}, CommandLine::exit_ok, version},
        {{"--version", "--help"}, CommandLine::exit_ok, version},
        {{"--help", "--version"}, CommandLine::exit_ok, kUsageText},
        {{"--bogus", "--version"}, CommandLine::exit_failed, kUsageText},
        {{"--data", "--version"}, CommandLine::run_player, ""},
    };
    for (const Case& c : cases) {
        // 1 % size is 1 when there are two or more arguments and 0 for a single one, so --version
        // alone traces as "--version --version" instead of reading past the end.
        SCOPED_TRACE(c.args[0] + " " + c.args[1 % c.args.size()]);
        Parsed p = parse(c.args);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.out, c.out);
    }
}

TEST(CommandLine, HeadlessExactlyWhenAScreenshotIsAsked) {
    EXPECT_EQ(parse({"--screenshot", "x.png"}).result, CommandLine::run_player);
    // headless is a global set by the parse itself; the next parse without --screenshot clears it
    // again.
    EXPECT_TRUE(headless);
    parse({"--trace"});
    EXPECT_FALSE(headless);
}

TEST(Binary, HelpPrintsTheUsageAndSucceeds) {
    // run_vornex runs the program as a separate process; the exact usage text, an empty stderr and
    // exit status 0 are all required.
    ProcessResult r = run_vornex({"--help"});
    EXPECT_EQ(r.out, kUsageText);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The project's version, then what git says of the commit: each form is also a Debian version.
TEST(Binary, VersionPrintsOneOfTheVersionFormsAndSucceeds) {
    ProcessResult r = run_vornex({"--version"});
    // E.g. "vornex 1.2.3", "vornex 1.2.3+dirty", "vornex 1.2.3+g1a2b3c4" or "vornex
    // 1.2.3+12.g1a2b3c4.dirty": a hash of at least 7 hex digits, optionally preceded by a count
    // and a dot.
    EXPECT_TRUE(std::regex_match(
        r.out,
        std::regex(
            R"(vornex [0-9]+\.[0-9]+\.[0-9]+(\+(dirty|([0-9]+\.)?g[0-9a-f]{7,}(\.dirty)?))?\n)")))
        << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace

// A lone folder is the game directory (what dropping it on the program gives); a folder among
// other arguments, or a lone path that is not a folder, is still an unknown option.
TEST(CommandLine, ALoneFolderIsTheDataDirectory) {
    TempDir dir;
    // file.txt gives a path that exists but is not a folder.
    ASSERT_TRUE(write_file(dir / "file.txt", Bytes{1}));
    Parsed lone = parse({dir.str()});
    EXPECT_EQ(lone.result, CommandLine::run_player);
    EXPECT_EQ(lone.options.data_dir, dir.str());
    EXPECT_EQ(lone.out + lone.err, "");
    // A folder alongside any other argument, a file and a missing path all fail and print the
    // usage.
    for (const std::vector<std::string>& args : {std::vector<std::string>{dir.str(), "--trace"},
                                                 {"--trace", dir.str()},
                                                 {dir / "file.txt"},
                                                 {dir / "missing"}}) {
        Parsed p = parse(args);
        EXPECT_EQ(p.result, CommandLine::exit_failed) << args[0];
        EXPECT_EQ(p.out, kUsageText);
    }
}
