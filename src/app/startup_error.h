// The one way start-up failures are reported, and the flag that keeps message boxes away
// from headless runs.
#pragma once

// True exactly when a screenshot file was given; suppresses message boxes. Set by
// parse_command_line.
extern bool headless;

// Reports a start-up failure: standard error and, unless headless, an error message box.
// `arg` fills the format's one %s; an absent argument counts as the empty text.
void show_startup_error(const char* format, const char* arg);
