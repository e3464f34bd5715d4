#include "app/window_icon.h"

#include "app/window_icon_data.h"

void set_window_icon(SDL_Window* window) {
    // SDL reads the pixels without changing them; the surface does not own them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(WINDOW_ICON_PIXELS), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
        WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
