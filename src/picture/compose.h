// Drawing pictures into the FrameBuffer and composing the displayed frame from the layers
// it is given: pictures, pointer and palette fade.
#pragma once

#include <cstdint>

#include "picture/picture.h"

constexpr int32_t FRAME_WIDTH = 320;   // game pixels per row
constexpr int32_t FRAME_HEIGHT = 400;  // game rows at double height
constexpr int32_t FRAME_PIXELS = FRAME_WIDTH * FRAME_HEIGHT;

// The displayed frame: pixel (column c, row r) is pixels[r × 320 + c], 0x00RRGGBB.
// std::make_unique<FrameBuffer>() gives a black one; no alignment beyond uint32_t is needed.
struct FrameBuffer {
    uint32_t pixels[FRAME_PIXELS];
};

// Rebuilds the picture's colour indices (`pixels`) from the shown plane set when they are out
// of date; drawing does this by itself.
void picture_update_pixels(Picture* picture);

// Draws the picture's shown frame opaquely from the top-left corner.
void picture_draw(Picture* picture, FrameBuffer* frame);

// Draws the picture's shown frame, leaving the pixels of colour index 0 untouched.
void picture_draw_keyed(Picture* picture, FrameBuffer* frame);

// What one frame shows: up to four picture layers, the pointer and the fade.
struct FrameLayers {
    Picture* pictures[4] = {};   // the main picture (0) and overlays 1 to 3; none where absent
    bool pointer_shown = false;  // draw the pointer with its hot spot at game pixel (x, y)
    int32_t pointer_x = 0;
    int32_t pointer_y = 0;
    int32_t fade_level = 0;  // 6-bit steps subtracted from every channel; 0 (none) to 63
};

// Builds the whole frame: the main picture drawn opaquely, the overlays keyed over it in
// order, then the pointer, then the fade.
void compose_layers(FrameBuffer* frame, const FrameLayers& layers);

// The cells [first, last) of the pointer's 11 columns that fall inside the frame when its hot
// spot is at column x; first == last when none does.
struct PointerColumns {
    int32_t first = 0;
    int32_t last = 0;
};
PointerColumns pointer_columns(int32_t pointer_x);
