/*
 * Checks that engine_reset returns the global engine to its cleared state: every field is set to a
 * non-default value, reset runs, and each field is compared with its cleared value, while
 * trace_shots and no_fade, the command-line flags, keep whatever they held.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "author/ilbm.h"
#include "engine/engine.h"

namespace {

// Loads a real 16 × 2 one-plane picture from ILBM bytes, so the picture slots hold owned pictures
// that reset has to release.
PicturePtr small_picture() {
    IlbmContent content;
    content.image = IndexedImage(16, 2, 1);
    content.depth = 1;
    Bytes file = ilbm_file(content);
    return picture_load_bytes(file.data(), file.size());
}

TEST(EngineState, ResetClearsEverythingButTheCommandLineFlags) {
    Shot shot;
    shot.events.emplace_back();
    // Both flag values run, so reset is seen neither clearing nor setting them.
    for (bool flags : {false, true}) {
        SCOPED_TRACE(flags ? "flags set" : "flags clear");
        engine.trace_shots = flags;
        engine.no_fade = flags;
        engine.current_shot = std::make_unique<Shot>();
        for (int i = 0; i < 4; ++i) {
            engine.pictures[i] = small_picture();
            engine.old_pictures[i] = small_picture();
            ASSERT_NE(engine.pictures[i], nullptr);
        }
        engine.anim_running = true;
        engine.anim_frame = 3;
        engine.frame_counter = 4;
        engine.anim_passes = 5;
        engine.next_step_tick = 6;
        engine.step_pending = true;
        for (PendingTimer& t : engine.timers)
            t = {7, &shot.events[0]};
        engine.timer_count = ENGINE_MAX_TIMERS;
        for (auto& name : engine.return_stack)
            text_copy(name, "somewhere");
        engine.return_depth = ENGINE_RETURN_STACK_SIZE;
        engine.choice_seed = -1951;
        engine.now_ticks = 8;
        engine.now_ms = 9;
        engine.fade_phase = FADE_IN;
        engine.fade_start_ms = 10;
        engine.fade_target = 63;
        engine.fade_level = 11;
        engine.quit_requested = true;

        engine_reset();

        EXPECT_EQ(engine.trace_shots, flags);
        EXPECT_EQ(engine.no_fade, flags);
        EXPECT_EQ(engine.current_shot, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(engine.pictures[i], nullptr);
            EXPECT_EQ(engine.old_pictures[i], nullptr);
        }
        EXPECT_FALSE(engine.anim_running);
        EXPECT_EQ(engine.anim_frame, 0);
        EXPECT_EQ(engine.frame_counter, 0);
        EXPECT_EQ(engine.anim_passes, 0);
        EXPECT_EQ(engine.next_step_tick, 0u);
        EXPECT_FALSE(engine.step_pending);
        for (const PendingTimer& t : engine.timers) {
            EXPECT_EQ(t.due_tick, 0u);
            EXPECT_EQ(t.event, nullptr);
        }
        EXPECT_EQ(engine.timer_count, 0);
        for (const auto& name : engine.return_stack)
            EXPECT_EQ(name[0], '\0');
        EXPECT_EQ(engine.return_depth, 0);
        // The seed goes to 0 here, unlike the fixture's SetUp, which sets ENGINE_CHOICE_SEED_START
        // after clearing.
        EXPECT_EQ(engine.choice_seed, 0);
        EXPECT_EQ(engine.now_ticks, 0u);
        EXPECT_EQ(engine.now_ms, 0u);
        EXPECT_EQ(engine.fade_phase, FADE_NONE);
        EXPECT_EQ(engine.fade_start_ms, 0u);
        EXPECT_EQ(engine.fade_target, 0);
        EXPECT_EQ(engine.fade_level, 0);
        EXPECT_FALSE(engine.quit_requested);
    }
    // The engine is global, so the flags are cleared for whatever test runs next.
    engine.trace_shots = false;
    engine.no_fade = false;
}

}  // namespace
