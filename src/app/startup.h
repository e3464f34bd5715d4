// The player's start-up sequence: game directory, file index, name tables, SDL, audio, CD
// track table, engine and start shot, seeding and the FrameBuffer; then the run.
#pragma once

#include "app/options.h"

struct StartupState {
    char data_dir[1024] = {};  // the game directory as given or found, never normalised
};

extern StartupState startup;

// Seeds the avenue-choice generator and the C runtime's rand from --seed, else from the time.
void seed_play(const Options& options);

// Brings the player up and runs it in a window or headless. Returns the exit status; every
// start-up failure has been reported through show_startup_error.
int run_player(const Options& command_line);
