// The frame the engine shows: its pictures, fade and pointer handed to the composer.
#pragma once

#include <cstdint>

#include "picture/compose.h"

// Builds the whole frame from the engine state: the current (or, fading out, the previous)
// shot's pictures, the pointer at game pixel (x, y) when it is shown, and the fade.
void frame_compose(FrameBuffer* frame, int32_t pointer_x, int32_t pointer_y);
