// The game clock, palette fades, animation steps and timer events.
#include "engine/engine.h"

#include <cstdint>

namespace {

constexpr uint64_t TICKS_PER_SECOND = 72;
constexpr uint64_t FADE_LEVELS_PER_SECOND = 70;
constexpr int32_t FADE_LEVELS = 63;
constexpr int WORK_LOOP_LIMIT = 64;

// Ticks a frame is held when the shot gives a frame rate (anim_fps > 0).
uint32_t fps_delay(int32_t anim_fps) {
    return anim_fps > 72 ? 1 : static_cast<uint32_t>(72 / anim_fps);
}

// Ticks the first frame of an animation is held.
uint32_t first_step_delay(int32_t anim_fps, uint32_t jiffies) {
    if (anim_fps > 0) return fps_delay(anim_fps);
    uint32_t t = 72u * jiffies;
    uint32_t q = t / 60;
    uint32_t delay = t < 120 ? q + 3 : q;
    return delay < 1 ? 1 : delay;
}

// Ticks every later frame is held.
uint32_t later_step_delay(int32_t anim_fps, uint32_t jiffies) {
    if (anim_fps > 0) return fps_delay(anim_fps);
    uint32_t q = 72u * jiffies / 60;
    if (q == 1) return 7;
    return q < 2 ? 1 : q;
}

uint32_t frame_jiffies(const Picture& picture, int32_t n) {
    if (n < 0 || n >= picture.frame_count) return 1;
    return picture.frames[static_cast<size_t>(n)].delay_jiffies;
}

// The delta frame after `frame`: past the last one the animation goes on with frame 1 (frame 0
// when there is only one).
int32_t next_anim_frame(int32_t frame, int32_t frame_count) {
    int32_t next = frame + 1;
    if (next >= frame_count) next = frame_count >= 2 ? 1 : 0;
    return next;
}

// An endless animation counts passes for as long as it runs: the count wraps in 32 bits.
void count_pass() {
    engine.anim_passes = static_cast<int32_t>(static_cast<uint32_t>(engine.anim_passes) + 1u);
}

void animation_step() {
    engine.step_pending = false;
    Picture* picture = engine.pictures[0].get();
    if (!engine.anim_running || !picture || !engine.current_shot) return;
    const Shot& shot = *engine.current_shot;

    picture_flip(picture);
    engine.frame_counter =
        engine.frame_counter >= shot.anim_last_frame ? 1 : engine.frame_counter + 1;
    uint32_t delay = later_step_delay(shot.anim_fps, frame_jiffies(*picture, engine.anim_frame));
    if (engine.frame_counter >= shot.anim_last_frame) count_pass();
    if (shot.anim_loops == 0 || engine.anim_passes < shot.anim_loops) {
        engine.next_step_tick = engine.now_ticks + delay;
        engine.step_pending = true;
    }
    picture_apply_frame(picture, engine.anim_frame);
    engine.anim_frame = next_anim_frame(engine.anim_frame, picture->frame_count);
}

// The due timer that fires first: smallest due tick, then lowest slot. -1: none is due.
int due_timer() {
    int found = -1;
    for (int i = 0; i < engine.timer_count; ++i) {
        uint64_t due = engine.timers[i].due_tick;
        if (due <= engine.now_ticks && (found < 0 || due < engine.timers[found].due_tick))
            found = i;
    }
    return found;
}

void fire_timer(int slot) {
    const ShotEvent* event = engine.timers[slot].event;
    engine.timers[slot] = engine.timers[engine.timer_count - 1];
    engine.timer_count -= 1;
    const Avenue* avenue = choose_avenue(event->avenues);
    if (!avenue) avenue = event->first_avenue();
    take_avenue(avenue);
}

}  // namespace

void engine_start_animation() {
    Picture* picture = engine.pictures[0].get();
    engine.frame_counter = 1;
    if (engine.anim_running && picture && engine.current_shot) {
        picture_rewind(picture);
        engine.anim_passes = 0;
        picture_apply_frame(picture, 0);
        engine.next_step_tick = engine.now_ticks + first_step_delay(engine.current_shot->anim_fps,
                                                                    frame_jiffies(*picture, 0));
        engine.step_pending = true;
        engine.anim_frame = next_anim_frame(0, picture->frame_count);
        if (picture->frame_count < 2) count_pass();
    }

    if (!engine.current_shot) return;
    for (const ShotEvent& event : engine.current_shot->events) {
        if (engine.timer_count >= ENGINE_MAX_TIMERS) break;
        if (event.kind != EVENT_TIMER) continue;
        int64_t delay = int64_t{event.delay_seconds} * 72 + int64_t{event.delay_tenths} * 72 / 10;
        // A negative delay larger than the clock wraps around: that timer never falls due.
        uint64_t due = engine.now_ticks + static_cast<uint64_t>(delay);
        engine.timers[engine.timer_count++] = {due, &event};
    }
}

void engine_tick(uint64_t elapsed_ms) {
    engine.now_ms = elapsed_ms;
    engine.now_ticks = elapsed_ms * TICKS_PER_SECOND / 1000;
    if (!engine.current_shot) return;

    if (engine.fade_phase == FADE_OUT) {
        uint64_t level = (engine.now_ms - engine.fade_start_ms) * FADE_LEVELS_PER_SECOND / 1000;
        engine.fade_level = static_cast<int32_t>(level);
        if (level <= static_cast<uint64_t>(engine.fade_target)) return;
        // The old frame is black now.
        for (PicturePtr& old : engine.old_pictures)
            picture_free(old);
        engine.fade_phase = FADE_IN;
        engine.fade_start_ms = engine.now_ms;
        engine.fade_level = FADE_LEVELS;
        return;
    }
    if (engine.fade_phase == FADE_IN) {
        uint64_t done = (engine.now_ms - engine.fade_start_ms) * FADE_LEVELS_PER_SECOND / 1000;
        if (done < static_cast<uint64_t>(FADE_LEVELS)) {
            engine.fade_level = FADE_LEVELS - static_cast<int32_t>(done);
            return;
        }
        engine.fade_level = 0;
        engine.fade_phase = FADE_NONE;
        engine_start_animation();
        return;
    }
    if (engine.fade_phase != FADE_NONE || engine.quit_requested) return;

    for (int iteration = 0; iteration < WORK_LOOP_LIMIT; ++iteration) {
        int slot = due_timer();
        bool step_due = engine.step_pending && engine.next_step_tick <= engine.now_ticks &&
                        (slot < 0 || engine.next_step_tick <= engine.timers[slot].due_tick);
        if (step_due)
            animation_step();
        else if (slot >= 0)
            fire_timer(slot);  // may switch shots
        else
            break;
        if (engine.quit_requested || engine.fade_phase != FADE_NONE) break;
    }
}

namespace {

// The first millisecond whose reading is `tick` or later; UINT64_MAX when none fits.
uint64_t first_ms_of_tick(uint64_t tick) {
    if (tick > (UINT64_MAX - TICKS_PER_SECOND) / 1000) return UINT64_MAX;
    return (tick * 1000 + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND;
}

// The first millisecond after `start_ms` at which `levels` fade levels have passed.
uint64_t fade_level_ms(uint64_t start_ms, uint64_t levels) {
    return start_ms + (levels * 1000 + FADE_LEVELS_PER_SECOND - 1) / FADE_LEVELS_PER_SECOND;
}

}  // namespace

uint64_t engine_next_due_ms() {
    if (!engine.current_shot) return UINT64_MAX;
    if (engine.fade_phase == FADE_OUT)
        return fade_level_ms(engine.fade_start_ms, static_cast<uint64_t>(engine.fade_level) + 1);
    if (engine.fade_phase == FADE_IN)
        return fade_level_ms(engine.fade_start_ms,
                             static_cast<uint64_t>(FADE_LEVELS - engine.fade_level) + 1);
    if (engine.fade_phase != FADE_NONE || engine.quit_requested) return UINT64_MAX;
    uint64_t tick = UINT64_MAX;
    if (engine.step_pending) tick = engine.next_step_tick;
    for (int i = 0; i < engine.timer_count; ++i)
        if (engine.timers[i].due_tick < tick) tick = engine.timers[i].due_tick;
    if (tick == UINT64_MAX) return UINT64_MAX;
    if (tick <= engine.now_ticks) return engine.now_ms;
    return first_ms_of_tick(tick);
}
