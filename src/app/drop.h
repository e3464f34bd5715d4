// Files dropped on the window: a game folder is played from its start, a CUE sheet becomes the
// CD image.
#pragma once

#include <string>

#include "app/options.h"

enum class DropOutcome {
    ignored,   // not a game folder nor a CUE sheet, or a folder without a game (said why)
    new_disc,  // play restarted on the dropped folder: the caller starts its clock again
    cd_image,  // the CD audio now comes from the dropped sheet
};

// Acts on a path dropped on the window (UTF-8, as SDL gives it).
DropOutcome handle_drop(const char* utf8_path, const Options& options);

// Plays the game in `dir` from its start shot, as start-up would with "--data DIR": the file
// index, name tables, CD table (from a sheet beside `dir`), engine, seeding and hints are made
// again. A folder whose files do not make a game is refused with a "drop: " line and the game
// in play goes on untouched. True when play restarted.
bool switch_disc(const std::string& dir, const Options& options);
