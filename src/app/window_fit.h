// The window's first size and place: as large as the game wants when the display has room,
// otherwise the largest window of the same shape that fits, centred in the usable area.
#pragma once

#include <SDL.h>

#include <optional>

#include "app/window_prefs.h"

// The frame a window manager draws around the client area, in screen pixels.
struct WindowBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// SDL hints that must precede SDL_Init for a windowed run: sizes in points and a drawable in
// pixels on high-DPI Windows displays.
void prepare_window_hints();

// The client area for a window that wants `want_w` × `want_h`: that size when it fits `usable`
// together with `borders`, else the largest of the same shape that does (at least 1 × 1);
// centred in `usable` with its frame.
WindowRect fit_window(int want_w, int want_h, const SDL_Rect& usable, const WindowBorders& borders);

// The client area the window starts with: a remembered placement when it still lies on a
// display (shrunk to fit that display's usable area), else the game's size fitted to the usable
// area of the first display.
WindowRect first_window_rect(bool square, const std::optional<WindowRect>& remembered);

// Once the window's frame is known: shrinks and centres the window again when the frame does
// not fit the usable area of its display. False while the frame is not known yet (a window
// manager tells it some time after the window appears; without one it stays unknown). Windows
// in fullscreen are left alone.
bool refit_window(SDL_Window* window);

// Where the window is now (client area, windowed size), for the settings file to remember.
WindowRect window_rect_now(SDL_Window* window);
