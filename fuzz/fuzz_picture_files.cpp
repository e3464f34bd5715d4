// The input as a picture file: loaded, every delta frame applied with flips, and drawn
// plainly, keyed and as the main picture and an overlay of a composed frame.
#include <memory>

#include "engine/engine.h"
#include "engine/frame.h"
#include "picture/compose.h"
#include "picture/picture.h"
#include "targets.h"

int fuzz_picture_files(const uint8_t* data, size_t size) {
    static FrameBuffer* frame = new FrameBuffer();
    PicturePtr pic = picture_load_bytes(data, size);
    if (!pic) return 0;
    size_t set_size = static_cast<size_t>(pic->row_bytes) * pic->depth * pic->height;
    if (pic->width < 1 || pic->width > 2048 || pic->height < 1 || pic->height > 2048 ||
        pic->depth < 1 || pic->depth > 8 || pic->planes[0].size() != set_size ||
        pic->planes[1].size() != set_size ||
        pic->frame_count != static_cast<int>(pic->frames.size()))
        __builtin_trap();
    picture_rewind(pic.get());
    for (int n = -1; n <= pic->frame_count; ++n) {
        picture_apply_frame(pic.get(), n);
        picture_flip(pic.get());
    }
    picture_draw(pic.get(), frame);
    picture_draw_keyed(pic.get(), frame);
    engine_reset();
    engine.current_shot = std::make_unique<Shot>();
    engine.pictures[2] = picture_load_bytes(data, size);
    engine.pictures[0] = std::move(pic);
    frame_compose(frame, 5, 5);
    engine.fade_phase = FADE_IN;
    engine.fade_level = 9;
    frame_compose(frame, 5, 5);
    engine_reset();
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_picture_files)
