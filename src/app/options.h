// The command line: the options, their parsing and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/window_prefs.h"

struct Options {
    std::optional<std::string> data_dir;
    std::string language = "english";
    bool language_given = false;  // "--lang" or "LANGUAGE_DIR=" was on the command line
    std::optional<std::string> cd_sheet;
    std::string start_shot = "startshot";
    std::optional<std::string> screenshot_file;
    int32_t run_ms = 3000;  // never negative: a negative value counts as 0
    uint32_t seed = 0;
    bool seed_given = false;
    bool fullscreen = false;
    bool square = false;
    bool sound = true;
    bool nofade = false;
    bool trace = false;
    bool autoplay = false;
    // How the window is scaled and placed, and the gamepad aid: "--scale" sets `scale`; the
    // rest comes from the settings file.
    WindowPrefs window;
    bool menu = false;           // "--menu": start as the desktop menu entry does (app/menu.h)
    bool continue_game = false;  // "--continue": start from the saved position
    // The disc tools and session files, beside the game's own options.
    bool check = false;                      // --check: check the whole disc
    bool json = false;                       // --json: the check's report as JSON
    std::optional<std::string> graph_file;   // --graph FILE.dot: the shot graph
    std::optional<std::string> record_file;  // --record FILE: record the session
    std::optional<std::string> replay_file;  // --replay FILE: replay a recorded session

    bool operator==(const Options&) const = default;
};

enum class CommandLine {
    run_player,   // options are filled; start the player
    decode_voc,   // "--decode-voc IN OUT": argv[2] and argv[3] are the paths
    exit_ok,      // usage was printed for "-h" / "--help", or the version for "--version"
    exit_failed,  // an unknown option was reported
};

// Reads the arguments into `options`. Prints the usage text (and the unknown-option line)
// itself; the caller ends the process with status 0 for exit_ok and 1 for exit_failed.
CommandLine parse_command_line(int argc, const char* const* argv, Options* options);

// Writes the 18-line usage text and one newline to standard output.
void print_usage();
