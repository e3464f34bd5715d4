// The game directory that "--menu" (the desktop menu entry) starts on.
#pragma once

#include <optional>
#include <string>

// The game directory for "--menu": the last one played when the settings remember one that
// still holds a game, else the demo disc installed with vornex (found from the executable's
// directory, so that an installed tree can be moved), else what the search of a run without
// options finds. Empty when none of them holds a game.
std::optional<std::string> menu_data_dir();

// The choice of menu_data_dir with the executable's directory (ending in a separator;
// nullptr: unknown) and the remembered directory given.
std::optional<std::string> menu_data_dir_from(const char* base_path,
                                              const std::optional<std::string>& remembered);

// The last game directory the settings file remembers; none while vornex keeps no settings.
std::optional<std::string> remembered_game_dir();

// Where an install puts the demo disc, relative to the executable's directory
// ("../share/vornex/demo" for the usual layout).
const char* installed_demo_from_bin();
