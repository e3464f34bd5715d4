// Drawing pictures into the FrameBuffer and composing the displayed frame: picture layers,
// pointer and palette fade.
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

// Builds the whole frame from the engine state: the current (or, fading out, the previous)
// shot's pictures, the pointer at game pixel (x, y) when it is shown, and the fade.
void frame_compose(FrameBuffer* frame, int32_t pointer_x, int32_t pointer_y);
