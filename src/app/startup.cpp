/*
 * Brings the player up in a fixed order and runs it. It finds the game directory, indexes its
 * files and name tables, and calls comforts_prepare. It then starts SDL and audio, resets the
 * engine, and enters the start shot or a continued position. After seeding it opens the session
 * and hands over to the window loop or the headless run. Failures before the mixer opens return 1
 * directly; later ones go through fail_after_audio, so the audio device is closed first.
 */
#include "app/startup.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>

#include "app/comforts.h"
#include "app/data_dir.h"
#include "app/headless.h"
#include "app/hints.h"
#include "app/menu.h"
#include "app/session.h"
#include "app/startup_error.h"
#include "app/window.h"
#include "app/window_fit.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "engine/engine.h"
#include "picture/compose.h"
#include "sound/cd.h"
#include "sound/mixer.h"

StartupState startup;

namespace {

// A failure once the audio device may run: the device is closed first, so that the audio
// thread never runs while the process ends.
int fail_after_audio(const char* format, const char* arg) {
    show_startup_error(format, arg);
    mixer_shutdown();
    return 1;
}

}  // namespace

void seed_play(const Options& options) {
    if (options.seed_given) {
        // With --seed, the choice seed takes the low 16 bits of the seed (70000 gives 4464) and
        // rand is seeded with the full value.
        engine.choice_seed = static_cast<int16_t>(options.seed & 0xFFFF);
        std::srand(options.seed);
    } else {
        // Without --seed, both seeds come from the current time; the choice seed falls in
        // 0..10000.
        engine.choice_seed = static_cast<int16_t>(std::time(nullptr) % 10001);
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    }
}

int run_player(const Options& command_line) {
    const Options options = comforts_options(command_line);
    // An explicit --data wins, then the menu's choice when the menu is on, then the search.
    std::optional<std::string> dir = options.data_dir ? options.data_dir
                                     : options.menu   ? menu_data_dir()
                                                      : find_data_dir();
    if (!dir) {
        show_startup_error(
            "Cannot find the game files.\n"
            "Put vornex next to STARTSHOT (the root of the CD) or use --data DIR.%s",
            "");
        return 1;
    }
    text_copy(startup.data_dir, *dir);
    set_game_language(options.language);

    index_directory(startup.data_dir, "", 0);
    // An index with no paths means the directory held nothing that could be read.
    if (file_index.by_path.count == 0) {
        show_startup_error("Cannot read the game files in %s", startup.data_dir);
        return 1;
    }
    load_name_tables();
    if (!resolve_game_file("startshot")) {
        show_startup_error("Cannot read the game files in %s", startup.data_dir);
        return 1;
    }
    comforts_prepare(options, startup.data_dir);

    // A headless run initialises no SDL subsystem and prepares no window hints.
    if (!headless) prepare_window_hints();
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO) != 0) {
        show_startup_error("SDL: %s", SDL_GetError());
        return 1;
    }
    // From here on the audio device may run, so later failures use fail_after_audio.
    mixer_open(options.sound);
    comforts_audio();
    cd_audio.cd_trace = options.trace;
    cue_sheet_load(options.cd_sheet, startup.data_dir);
    print_disc_hints(options, startup.data_dir);

    engine_reset();
    engine.trace_shots = options.trace;
    engine.no_fade = options.nofade;
    // The start value applies while the start shot is entered; seed_play replaces it afterwards.
    engine.choice_seed = ENGINE_CHOICE_SEED_START;
    const std::optional<EnginePosition> continued = comforts_continue(options);
    // A continued position replaces the start shot, which is entered only when there is none.
    if (!continued && engine_go_to_shot(options.start_shot.c_str()) != 0)
        return fail_after_audio("Cannot start at shot '%s'", options.start_shot.c_str());

    seed_play(options);
    // A continued position restores its own choice seed over the fresh one.
    if (continued) engine.choice_seed = continued->choice_seed;

    auto frame = std::make_unique<FrameBuffer>();
    std::string session_error;
    if (!session_begin(options, &session_error))
        return fail_after_audio("%s", session_error.c_str());
    const int status = headless ? run_headless(options, frame) : run_window(options, frame);
    // The recording is kept only when the run ended with 0, and a failed finish turns the status
    // into 1.
    return session_finish(status == 0) ? status : 1;
}
