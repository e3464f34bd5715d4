/*
 * Runs the chosen mode. A command-line result either ends the process or hands off to the VOC
 * decoder. The disc tools take over when --check or --graph is given. Otherwise the session
 * options are checked before the player starts.
 */
#include "app/program.h"

#include <cstdio>
#include <ctime>

#include "app/check.h"
#include "app/options.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/voc_tool.h"

int vornex_main(int argc, const char* const* argv) {
    Options options;
    switch (parse_command_line(argc, argv, &options)) {
        case CommandLine::exit_ok:
            return 0;
        case CommandLine::exit_failed:
            return 1;
        case CommandLine::decode_voc:
            return run_decode_voc_tool(argv[2], argv[3]);
        case CommandLine::run_player:
            break;
    }
    // --json is accepted only here, by the disc tools; on the player path it is an error.
    if (options.check || options.graph_file) return run_disc_tools(options);
    if (options.json) {
        std::fprintf(stderr, "check: --json goes with --check\n");
        return 1;
    }
    if (options.continue_game && (options.record_file || options.replay_file)) {
        std::fprintf(stderr,
                     "%s: --continue does not go with it: a replay starts at a shot, without the "
                     "saved return stack\n",
                     options.record_file ? "record" : "replay");
        return 1;
    }
    if (!session_load_replay(&options)) return 1;
    // A recording names its seed: without --seed the run takes one from the clock.
    if (options.record_file && !options.seed_given) {
        // This is seconds since the epoch, truncated to 32 bits.
        options.seed = static_cast<uint32_t>(std::time(nullptr));
        options.seed_given = true;
    }
    return run_player(options);
}
