// Hints at start-up about what the disc lacks for the way it is played. Each is one line that
// begins with "hint: ".
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

// The game's languages (those "--lang" names) that have a directory of texts on the disc in
// the FileIndex: "kesp/LANGUAGE/" or "LANGUAGE/".
std::vector<std::string> disc_languages();

// True when a shot file on the disc starts CD audio (a track or a range, for the shot or one
// of its avenues).
bool disc_uses_cd_audio();

// "hint: " lines: the language asked for on the command line has no texts on a disc that has
// texts in others; the shots use CD audio but no CUE sheet was named or found beside the data
// directory.
void print_disc_hints(const Options& options, const char* data_dir);
