/*
 * Turns argv into an Options value and a CommandLine verdict that tells the caller to run the
 * player, run the VOC decoder, or exit. parse_command_line starts from default Options and walks
 * the arguments left to right. For each argument it tries, in turn, --scale, the value options of
 * set_value_option (which take the next argument), the flags of set_flag_option, help and version,
 * a LANGUAGE_DIR= prefix, skipped -c arguments and a lone directory. Anything else is reported
 * along with the usage text. A later option overrides an earlier one of the same name.
 */
#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup_error.h"
#include "app/version.h"
#include "base/platform.h"

namespace {

const char* const kUsage =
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
    "      arrows/keypad move the pointer, F12 screenshot, Ctrl+Esc quits";

// The C runtime's atoi/atol with a 32-bit result that saturates instead of overflowing.
int32_t to_int32(const char* text) {
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    // strtoll already clamps to the long long range, so only the 32-bit bounds remain:
    // "3000000000" gives 2147483647, "-3000000000" gives -2147483648, and text without leading
    // digits gives 0.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool is_directory(const char* path) {
    // A path counts as a directory when platform_list_directory accepts it; the entries it lists
    // are ignored.
    return platform_list_directory(path, [](const char*, bool) {});
}

// Sets the value option named `name`; false when `name` is not a value option.
bool set_value_option(Options* o, const char* name, const char* value) {
    if (std::strcmp(name, "--data") == 0) {
        o->data_dir = value;
    } else if (std::strcmp(name, "--lang") == 0) {
        o->language = value;
        o->language_given = true;
    } else if (std::strcmp(name, "--cd") == 0) {
        o->cd_sheet = value;
    } else if (std::strcmp(name, "--start") == 0) {
        o->start_shot = value;
    } else if (std::strcmp(name, "--screenshot") == 0) {
        o->screenshot_file = value;
    } else if (std::strcmp(name, "--run-ms") == 0) {
        int32_t ms = to_int32(value);
        o->run_ms = ms < 0 ? 0 : ms;
    } else if (std::strcmp(name, "--seed") == 0) {
        // The seed goes through the signed parse and is then reinterpreted as unsigned, so "--seed
        // -1" gives 4294967295.
        o->seed = static_cast<uint32_t>(to_int32(value));
        o->seed_given = true;
    } else if (std::strcmp(name, "--graph") == 0) {
        o->graph_file = value;
    } else if (std::strcmp(name, "--record") == 0) {
        o->record_file = value;
    } else if (std::strcmp(name, "--replay") == 0) {
        o->replay_file = value;
    } else {
        return false;
    }
    return true;
}

bool set_flag_option(Options* o, const char* name) {
    struct Flag {
        const char* name;
        bool Options::*field;
        bool value;
    };
    // Each entry holds its field as a pointer to member plus the value to store there; --nosound
    // is the one entry that writes false, clearing sound.
    static const Flag kFlags[] = {
        {"--fullscreen", &Options::fullscreen, true},
        {"--square", &Options::square, true},
        {"--nosound", &Options::sound, false},
        {"--nofade", &Options::nofade, true},
        {"--trace", &Options::trace, true},
        {"--autoplay", &Options::autoplay, true},
        {"--menu", &Options::menu, true},
        {"--continue", &Options::continue_game, true},
        {"--check", &Options::check, true},
        {"--json", &Options::json, true},
    };
    for (const Flag& f : kFlags) {
        if (std::strcmp(name, f.name) == 0) {
            o->*f.field = f.value;
            return true;
        }
    }
    return false;
}

}  // namespace

void print_usage() {
    std::fputs(kUsage, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

CommandLine parse_command_line(int argc, const char* const* argv, Options* options) {
    *options = Options{};
    // The decoder mode needs exactly three arguments after the program name, with --decode-voc
    // first; any other use of --decode-voc falls through to the unknown-option report.
    if (argc == 4 && std::strcmp(argv[1], "--decode-voc") == 0) return CommandLine::decode_voc;
    static const char kLanguageDir[] = "LANGUAGE_DIR=";
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Each two-argument form is tried only when a next argument exists, so a trailing "--data"
        // falls through to the unknown-option report. The next argument is taken as the value even
        // when it starts with "-", so "--data --nosound" sets data_dir to "--nosound".
        if (i + 1 < argc && std::strcmp(arg, "--scale") == 0) {
            if (!parse_scale_mode(argv[i + 1], &options->window.scale)) {
                std::fprintf(stderr, "unknown option: --scale %s (nearest, sharp or smooth)\n",
                             argv[i + 1]);
                print_usage();
                return CommandLine::exit_failed;
            }
            options->window.scale_given = true;
            ++i;
        } else if (i + 1 < argc && set_value_option(options, arg, argv[i + 1])) {
            ++i;
        } else if (set_flag_option(options, arg)) {
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            print_usage();
            return CommandLine::exit_ok;
        } else if (std::strcmp(arg, "--version") == 0) {
            print_version();
            return CommandLine::exit_ok;
        } else if (std::strncmp(arg, kLanguageDir, sizeof kLanguageDir - 1) == 0) {
            // The value is cut to 63 characters before trailing slashes and backslashes are
            // stripped, so "LANGUAGE_DIR=french/" sets the language to "french".
            std::string name(arg + sizeof kLanguageDir - 1);
            if (name.size() > 63) name.resize(63);
            while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
                name.pop_back();
            options->language = name;
            options->language_given = true;
        } else if (arg[0] == '-' && (arg[1] == 'c' || arg[1] == 'C')) {
            // "-c..." arguments are skipped without a word.
        } else if (argc == 2 && is_directory(arg)) {
            // A lone folder (what dropping it on the program gives) names the game directory.
            options->data_dir = arg;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", arg);
            print_usage();
            return CommandLine::exit_failed;
        }
    }
    // This is reached only on the run_player path, after every argument has been read.
    headless = options->screenshot_file.has_value();
    return CommandLine::run_player;
}
