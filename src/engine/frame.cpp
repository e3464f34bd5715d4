/*
 * Fills a FrameLayers from the engine state and composes it: the old pictures during a fade-out,
 * the pointer only without a fade in input mode 0, and the fade level only while fading.
 */
#include "engine/frame.h"

#include "engine/engine.h"

void frame_compose(FrameBuffer* frame, int32_t pointer_x, int32_t pointer_y) {
    FrameLayers layers;
    PicturePtr* set = engine.fade_phase == FADE_OUT ? engine.old_pictures : engine.pictures;
    for (int i = 0; i < 4; ++i)
        layers.pictures[i] = set[i].get();
    layers.pointer_shown = engine.fade_phase == FADE_NONE && engine.current_shot &&
                           engine.current_shot->input_mode == 0;
    layers.pointer_x = pointer_x;
    layers.pointer_y = pointer_y;
    layers.fade_level = engine.fade_phase != FADE_NONE ? engine.fade_level : 0;
    compose_layers(frame, layers);
}
