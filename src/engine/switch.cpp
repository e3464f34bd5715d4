// Making a shot current and releasing what the engine holds.
#include <algorithm>
#include <string>

#include "base/resolve.h"
#include "base/runtime.h"
#include "engine/engine.h"
#include "picture/compose.h"
#include "sound/cd.h"
#include "sound/cues.h"
#include "sound/mixer.h"

namespace {

void release_pictures(PicturePtr (&pictures)[4]) {
    for (PicturePtr& picture : pictures)
        picture_free(picture);
}

// The brightest 6-bit colour channel of the previous shot's pictures as they were last shown.
int32_t outgoing_brightness() {
    // Layer 0 is drawn plainly and layers 1 to 3 keyed over it, into a fresh buffer so the shown
    // frame is untouched.
    auto scratch = std::make_unique<FrameBuffer>();
    for (int i = 0; i < 4; ++i) {
        Picture* picture = engine.old_pictures[i].get();
        if (!picture) continue;
        if (i == 0)
            picture_draw(picture, scratch.get());
        else
            picture_draw_keyed(picture, scratch.get());
    }
    uint32_t brightest = 0;
    for (uint32_t pixel : scratch->pixels) {
        uint32_t channel = std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF});
        brightest = std::max(brightest, channel);
    }
    // The shift turns 8-bit channels into 6 bits: 255 gives 63, 0x80 gives 32. This becomes the
    // fade target, so a darker frame finishes fading out sooner.
    return static_cast<int32_t>(brightest >> 2);
}

}  // namespace

int engine_go_to_shot(const char* name) {
    // CD audio stops even when the new shot then fails to load.
    if (cd_audio.cd_available) mixer_stop(MIXER_CD);

    std::string path;
    ShotPtr shot = shot_read(name, &path);
    // A failed read leaves the current shot, its pictures and its timers as they were.
    if (!shot) return -1;
    if (engine.trace_shots) log_line("shot: %s  [%s]", name ? name : "", path.c_str());

    // The old shot's timers and animation stop here. `name` may point into the old shot:
    // it is not used after the shot is released.
    engine.timer_count = 0;
    engine.step_pending = false;
    // Pictures still kept from an earlier fade are freed before the current ones become the old
    // set, which frame_compose shows during a fade-out.
    release_pictures(engine.old_pictures);
    for (int i = 0; i < 4; ++i)
        engine.old_pictures[i] = std::move(engine.pictures[i]);
    shot_free(engine.current_shot);
    engine.current_shot = std::move(shot);
    Shot& current = *engine.current_shot;

    const char* main_path = resolve_game_file(current.picture);
    if (main_path) engine.pictures[0] = picture_load(main_path);
    if (!engine.pictures[0]) log_line("graphic: cannot load '%s'", current.picture);
    Picture* main_picture = engine.pictures[0].get();

    engine.anim_running = main_picture && main_picture->frame_count > 0;
    // A negative last frame is filled in with the main picture's final frame index, or 0 without a
    // picture. Example: 10 frames give 9.
    if (current.anim_last_frame < 0)
        current.anim_last_frame = main_picture ? main_picture->frame_count - 1 : 0;

    for (int i = 1; i < 4; ++i) {
        const char* overlay = current.overlays[i - 1];
        // An empty overlay name leaves the layer empty; an overlay that cannot be resolved is
        // skipped without a log line.
        if (!overlay[0]) continue;
        if (const char* overlay_path = resolve_game_file(overlay))
            engine.pictures[i] = picture_load(overlay_path);
    }
    if (main_picture) picture_rewind(main_picture);

    audio_cue_start(current.audio_cue.get());
    cd_cue_start(current.cd_cue.get());

    // With a fade, the old pictures stay for the fade-out and animation and timers start when the
    // fade-in ends; otherwise they start at once.
    if (current.fade != 0 && !engine.no_fade) {
        engine.fade_phase = FADE_OUT;
        engine.fade_start_ms = engine.now_ms;
        engine.fade_level = 0;
        engine.fade_target = outgoing_brightness();
        return 0;
    }
    release_pictures(engine.old_pictures);
    engine_start_animation();
    return 0;
}

void engine_teardown() {
    release_pictures(engine.pictures);
    release_pictures(engine.old_pictures);
    shot_free(engine.current_shot);
}
