// The window's icon: the lighthouse drawn by tools/icons at build time.
#pragma once

#include <SDL.h>

void set_window_icon(SDL_Window* window);
