// The disc tools: --check reads every shot of a disc and every file the shots name, as play
// would, and reports what is missing or damaged; --graph writes the shot graph as DOT.
#pragma once

#include "app/options.h"

// Runs --check (with --json) and/or --graph FILE for the disc the options name. Returns the
// exit status: 1 when the check found a problem or the disc or the graph file could not be
// used, else 0.
int run_disc_tools(const Options& options);
