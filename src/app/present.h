// Bringing the composed frame to the window: the scaling of the streaming texture (nearest,
// sharp or smooth) and the decision whether a frame needs to be shown at all.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "app/window_prefs.h"

struct Presenter {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;     // the 320 × 400 streaming texture, not owned
    SDL_Texture* enlarged = nullptr;  // sharp: the frame at whole factors, owned
    int factor_x = 0;                 // the factors `enlarged` was made for
    int factor_y = 0;
    ScaleMode mode = ScaleMode::nearest;
};

// Sets up the scaling of `frame` (the texture the frame is uploaded to). Sharp scaling needs
// render targets; a renderer without them scales smoothly instead.
void presenter_open(Presenter& p, SDL_Renderer* renderer, SDL_Texture* frame, ScaleMode mode);

// Copies the frame texture onto the whole logical area of the current target, as the mode
// says. Sharp: enlarged by whole factors with nearest pixels into a texture of its own (made
// again when the window's size changes), then linearly to the final size.
void presenter_copy(Presenter& p);

// After the renderer lost its render targets: the enlarged copy is made again.
void presenter_forget_targets(Presenter& p);

void presenter_close(Presenter& p);

// The whole factors sharp scaling uses for a final area of `out_w` × `out_h` pixels from a
// `in_w` × `in_h` frame: per axis the smallest whole factor that is not below the final scale,
// so that the last, linear step only shrinks and blends at most one pixel at each edge between
// two rows or columns; at most `limit_w` × `limit_h` in all (0: no limit).
void sharp_factors(int in_w, int in_h, int out_w, int out_h, int limit_w, int limit_h, int* fx,
                   int* fy);

// Remembers what the window shows, so that an unchanged frame is not uploaded and presented.
struct RedrawWatch {
    std::vector<uint32_t> shown;  // the pixels last presented
    bool forced = true;           // the window needs a frame whatever it shows
};

// True when `pixels` (`count` of them) differ from the frame last shown, or a redraw was
// forced; the frame is then taken as shown.
bool redraw_needed(RedrawWatch& w, const uint32_t* pixels, size_t count);

// True for the window and renderer events after which the window must be drawn again
// (exposed, resized, shown, restored, targets lost).
bool event_needs_redraw(const SDL_Event& e);
