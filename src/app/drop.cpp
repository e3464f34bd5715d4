/*
 * Turns a path dropped on the window, converted from UTF-8 to the native encoding, into one of
 * three outcomes: a directory goes to switch_disc, a name ending in ".cue" in any case replaces
 * the CD sheet, anything else is logged and ignored. switch_disc indexes the new directory before
 * committing to it and rebuilds the previous index if the new one cannot be read; only then does
 * it move the data directory, save, mixer, CD table, hints and engine over.
 */
#include "app/drop.h"

#include <cctype>
#include <optional>

#include "app/comforts.h"
#include "app/hints.h"
#include "app/startup.h"
#include "base/file_index.h"
#include "base/platform.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "engine/engine.h"
#include "sound/cd.h"
#include "sound/mixer.h"

namespace {

// A path counts as a directory when listing it succeeds; the entries are discarded.
bool is_directory(const char* path) {
    return platform_list_directory(path, [](const char*, bool) {});
}

// Example: "GAME.CUE" lowercases its last four characters to ".cue" and matches; anything shorter
// than four characters never does.
bool ends_with_cue(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".cue";
}

// Builds the file index and name tables of `dir` in the language of `options`.
void index_disc(const char* dir, const Options& options) {
    file_index_clear();
    name_tables_clear();
    set_game_language(options.language);
    index_directory(dir, "", 0);
    load_name_tables();
}

// Empties the CD track table (keeping the trace flag) and stops the CD channel.
void forget_cd() {
    if (cd_audio.cd_available) mixer_stop(MIXER_CD);
    const bool trace = cd_audio.cd_trace;
    cd_audio = CdAudio{};
    cd_audio.cd_trace = trace;
}

}  // namespace

// The previous directory is copied before indexing because startup.data_dir is overwritten only
// after the new index proves usable. The choice seed is reset so the new disc plays as from a
// fresh start.
bool switch_disc(const std::string& dir, const Options& options) {
    if (!probe_data_dir(dir.c_str())) {
        log_line("drop: %s holds no game (no STARTSHOT or KESP/FILES.MAP)", dir.c_str());
        return false;
    }
    const std::string previous = startup.data_dir;
    index_disc(dir.c_str(), options);
    if (file_index.by_path.count == 0 || !resolve_game_file("startshot")) {
        log_line("drop: cannot read the game files in %s", dir.c_str());
        index_disc(previous.c_str(), options);
        return false;
    }
    text_copy(startup.data_dir, dir);
    comforts_prepare(options, startup.data_dir);  // the new disc's save, the last directory
    for (int32_t channel = 0; channel < MIXER_CHANNEL_COUNT; ++channel)
        mixer_stop(channel);
    forget_cd();
    cue_sheet_load(std::nullopt, startup.data_dir);
    Options beside = options;
    beside.cd_sheet.reset();  // a --cd sheet belongs to the disc it was given for
    print_disc_hints(beside, startup.data_dir);

    engine_teardown();
    engine_reset();
    engine.choice_seed = ENGINE_CHOICE_SEED_START;
    engine_go_to_shot("startshot");
    seed_play(options);
    return true;
}

DropOutcome handle_drop(const char* utf8_path, const Options& options) {
    const std::string path = platform_path_from_utf8(utf8_path);
    if (is_directory(path.c_str()))
        return switch_disc(path, options) ? DropOutcome::new_disc : DropOutcome::ignored;
    // A sheet swaps only the CD audio: play and the game directory stay as they are.
    if (ends_with_cue(path)) {
        forget_cd();
        cue_sheet_load(path, startup.data_dir);
        return DropOutcome::cd_image;
    }
    log_line("drop: %s is neither a game folder nor a CUE sheet", path.c_str());
    return DropOutcome::ignored;
}
