// The search for the game directory: beside the executable, then from the working directory.
#pragma once

#include <optional>
#include <string>

// The game directory: beside the executable (SDL_GetBasePath) first, then relative to the
// working directory. Empty when no candidate passes.
std::optional<std::string> find_data_dir();

// The search of find_data_dir with the executable's directory given (nullptr: none).
std::optional<std::string> find_data_dir_from(const char* base_path);
