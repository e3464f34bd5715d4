/*
 * Checks what happens when the engine switches to a shot, using the EngineTest fixture. Each test
 * stores pictures and draft shots with put and put_shot, switches with go or engine_go_to_shot,
 * and advances the clock with engine_tick in milliseconds, where ms_for_tick gives the start of a
 * game tick. It then reads the global engine state and the captured stderr. The cases cover a
 * failed switch, the trace line, loading of the main picture and overlays, audio cues, the start
 * of a fade, the first animation step, timer scheduling and teardown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using ShotSwitch = EngineTest;

// A switch to a shot that cannot be loaded returns -1 and leaves the current shot running: the
// same shot object, the same pending step and step tick, the same timer pointing into the old
// shot's events, and the main picture still loaded. Besides the log line, the only effect is on
// the CD channel. It stops when CD audio is available and keeps playing when it is not, as the two
// loop passes check.
TEST_F(ShotSwitch, FailedSwitchChangesOnlyTheCdChannel) {
    for (bool cd : {false, true}) {
        SCOPED_TRACE(cd ? "CD audio available" : "no CD audio");
        clear_all();
        put("ANIM", counting_anim({1, 1, 1}));
        DraftShot room = plain_shot("ANIM");
        room.events = {timer_event(5, 0, {go_to("ELSEWHERE")})};
        put_shot("ROOM", room);
        go("ROOM");
        // With no rate and a 1-jiffy first frame, the first step falls due 4 ticks after the
        // switch, as FirstStepDelay lists.
        engine_tick(ms_for_tick(4));  // the first step has run
        ASSERT_EQ(shown_frame(), 1);
        const Shot* before = engine.current_shot.get();
        const uint64_t next_step = engine.next_step_tick;
        // Set after the switch, so only the failed switch can react to it.
        cd_audio.cd_available = cd;
        keep_busy(MIXER_CD);

        CaptureStderr();
        EXPECT_EQ(engine_go_to_shot("MISSING"), -1);
        EXPECT_EQ(GetCapturedStderr(), "shot: cannot load 'MISSING'\n");
        EXPECT_EQ(playing(MIXER_CD), !cd);
        EXPECT_EQ(engine.current_shot.get(), before);
        EXPECT_TRUE(engine.step_pending);
        EXPECT_EQ(engine.next_step_tick, next_step);
        ASSERT_EQ(engine.timer_count, 1);
        EXPECT_EQ(engine.timers[0].event, &before->events[0]);
        EXPECT_NE(engine.pictures[0], nullptr);
        // Ticking to the saved step tick moves the animation to frame 2, so the failed switch
        // neither rescheduled nor cancelled the step.
        engine_tick(ms_for_tick(next_step));  // the animation goes on
        EXPECT_EQ(shown_frame(), 2);
    }
}

// With trace_shots on, each successful switch logs the requested name and the resolved path. The
// name table maps HALL to rooms/hall.dtv, and that file is found under kesp/ in the test
// directory. The failure line is written whether tracing is on or not. With tracing off, a
// successful switch writes nothing.
TEST_F(ShotSwitch, TraceLineNamesTheRequestAndTheResolvedFile) {
    put("kesp/rooms/hall.dtv", dtv3_shot(plain_shot()));
    parse_name_table(name_tables.file_map, "HALL=rooms/hall.dtv\n", '=');
    engine.trace_shots = true;
    CaptureStderr();
    go("HALL");
    EXPECT_EQ(engine_go_to_shot("NOWHERE"), -1);
    std::string log = GetCapturedStderr();
    EXPECT_EQ(log,
              "shot: HALL  [" + dir / "kesp/rooms/hall.dtv" + "]\nshot: cannot load 'NOWHERE'\n");
    engine.trace_shots = false;
    CaptureStderr();
    go("HALL");
    EXPECT_EQ(GetCapturedStderr(), "");
}

// Each case loads one shot and checks which pictures loaded, whether the animation runs, and the
// last frame the shot ends up with. A -1 from the file is filled in from the picture: 4 for the
// five-delta ANIM5, -1 for a still, and 0 when the main picture fails. An explicit value is kept,
// even 0, or 5 with a failed picture. A missing or undecodable overlay only leaves its slot empty.
// No case fades, so old_pictures stays empty.
TEST_F(ShotSwitch, MainPictureAndOverlays) {
    put("ANIM5", counting_anim({1, 1, 1, 1, 1}));
    put("STILL", flat_ilbm(1));
    put("GREY", flat_ilbm(2));
    // These bytes fail to decode, so the undecodable case gets the load error with a non-empty
    // name.
    put("BROKEN", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'J', 'U', 'N', 'K'});
    struct Case {
        const char* what;
        std::string picture;
        std::array<std::string, 3> overlays;
        int last_frame_in_file;
        const char* log;
        bool main_present;
        bool running;
        int last_frame;
        bool overlay_present[3];
    };
    const Case cases[] = {
        {"animation", "ANIM5", {"STILL", "", "GREY"}, -1, "", true, true, 4, {true, false, true}},
        {"still picture", "STILL", {}, -1, "", true, false, -1, {}},
        {"last frame from the file", "ANIM5", {}, 2, "", true, true, 2, {}},
        {"last frame 0 kept", "ANIM5", {}, 0, "", true, true, 0, {}},
        {"empty name", "", {"STILL"}, -1, "graphic: cannot load ''\n", false, false, 0, {true}},
        {"unresolved", "NOPE", {}, -1, "graphic: cannot load 'NOPE'\n", false, false, 0, {}},
        {"undecodable", "BROKEN", {}, 5, "graphic: cannot load 'BROKEN'\n", false, false, 5, {}},
        {"overlays missing",
         "STILL",
         {"NOPE", "BROKEN", "GREY"},
         -1,
         "",
         true,
         false,
         -1,
         {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DraftShot draft = plain_shot(c.picture);
        draft.graphics.overlays = c.overlays;
        draft.graphics.anim_last_frame = c.last_frame_in_file;
        put_shot("ROOM", draft);
        CaptureStderr();
        go("ROOM");
        EXPECT_EQ(GetCapturedStderr(), c.log);
        // pictures[0] holds the main picture and pictures[1] to [3] the three overlays, in overlay
        // order.
        EXPECT_EQ(engine.pictures[0] != nullptr, c.main_present);
        EXPECT_EQ(engine.anim_running, c.running);
        EXPECT_EQ(engine.step_pending, c.running);
        EXPECT_EQ(engine.current_shot->anim_last_frame, c.last_frame);
        // frame_counter starts at 1 in every case, even when nothing loaded.
        EXPECT_EQ(engine.frame_counter, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(engine.pictures[i + 1] != nullptr, c.overlay_present[i]) << "overlay " << i;
        for (const PicturePtr& old : engine.old_pictures)
            EXPECT_EQ(old, nullptr);
    }
}

// Entering a shot whose audio is DraftAudio{"", 1, 0} stops both the sound-effect and music
// channels, while a plain shot leaves both running. keep_busy refills the channels before each
// pass, so the second shot also starts from playing channels.
TEST_F(ShotSwitch, ShotCuesStart) {
    DraftShot draft = plain_shot();
    draft.audio = DraftAudio{"", 1, 0};  // stops sound effect and music
    put_shot("QUIET", draft);
    put_shot("PLAIN", plain_shot());
    for (const char* name : {"PLAIN", "QUIET"}) {
        SCOPED_TRACE(name);
        keep_busy(MIXER_SOUND);
        keep_busy(MIXER_MUSIC);
        go(name);
        bool quiet = std::string(name) == "QUIET";
        EXPECT_EQ(playing(MIXER_SOUND), !quiet);
        EXPECT_EQ(playing(MIXER_MUSIC), !quiet);
    }
}

// The fade-out level at which the old frame is black: its brightest 6-bit channel.
TEST_F(ShotSwitch, FadeMeasuresTheOutgoingFrame) {
    put("BLACK", flat_ilbm(0));
    put("WHITE", flat_ilbm(1));
    // Entry 1 is 0x80407F, whose brightest channel is red 0x80, so the target is 0x80 >> 2 = 32.
    // The overlay-over-black case gets the same value.
    put("GREY", flat_ilbm(1, {0x000000, 0x80407F}));
    put("KEYED", flat_ilbm(0, {0xFFFFFF}));  // index 0 only: an overlay draws nothing
    struct Case {
        const char* what;
        std::string picture;
        std::string overlay;
        int target;
    };
    const Case cases[] = {
        {"black", "BLACK", "", 0},         {"white", "WHITE", "", 63},
        {"grey", "GREY", "", 0x80 >> 2},   {"nothing", "", "", 0},
        {"keyed overlay", "", "KEYED", 0}, {"overlay over black", "BLACK", "GREY", 0x80 >> 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        // overlays[1] is loaded into pictures[2], which becomes old_pictures[2] after the switch.
        DraftShot from = plain_shot(c.picture);
        from.graphics.overlays[1] = c.overlay;
        // A 60-second timer never fires here, so timer_count 0 after the switch shows that the
        // fading switch dropped it.
        from.events = {timer_event(60, 0, {})};
        put_shot("FROM", from);
        put_shot("TO", plain_shot("WHITE", 1));
        go("FROM");
        ASSERT_EQ(engine.timer_count, 1);
        // The fade start must be the clock at the switch, 1234 ms, not 0.
        engine_tick(1234);
        go("TO");
        EXPECT_EQ(engine.fade_phase, FADE_OUT);
        EXPECT_EQ(engine.fade_target, c.target);
        EXPECT_EQ(engine.fade_level, 0);
        EXPECT_EQ(engine.fade_start_ms, 1234u);
        EXPECT_EQ(engine.timer_count, 0);
        EXPECT_FALSE(engine.step_pending);
        // Old pictures are kept slot by slot only where FROM had them, while TO's main picture is
        // already loaded during the fade-out.
        EXPECT_EQ(engine.old_pictures[0] != nullptr, !c.picture.empty());
        EXPECT_EQ(engine.old_pictures[2] != nullptr, !c.overlay.empty());
        EXPECT_NE(engine.pictures[0], nullptr);
        EXPECT_TRUE(engine_input_blocked());
    }
}

// engine.no_fade overrides a shot that asks for a fade. The switch happens at once, the old
// pictures are released, TO's timer is scheduled straight away, and input is not blocked.
TEST_F(ShotSwitch, NoFadeSwitchesAtOnce) {
    put("WHITE", flat_ilbm(1));
    put_shot("FROM", plain_shot("WHITE"));
    DraftShot to = plain_shot("WHITE", 1);
    to.events = {timer_event(1, 0, {})};
    put_shot("TO", to);
    engine.no_fade = true;
    go("FROM");
    go("TO");
    EXPECT_EQ(engine.fade_phase, FADE_NONE);
    for (const PicturePtr& old : engine.old_pictures)
        EXPECT_EQ(old, nullptr);
    EXPECT_EQ(engine.timer_count, 1);
    EXPECT_FALSE(engine_input_blocked());
}

// Even the first shot of play runs a fade-out when it has a fade, from black with target 0. It
// ends at 15 ms, as the BLACK case of FadeOutAndIn does, and the fade-in then begins at full level
// 63.
TEST_F(ShotSwitch, StartShotWithFadeFadesFromBlack) {
    put("WHITE", flat_ilbm(1));
    put_shot("START", plain_shot("WHITE", 1));
    go("START");
    EXPECT_EQ(engine.fade_phase, FADE_OUT);
    EXPECT_EQ(engine.fade_target, 0);
    engine_tick(14);
    EXPECT_EQ(engine.fade_phase, FADE_OUT);
    engine_tick(15);
    EXPECT_EQ(engine.fade_phase, FADE_IN);
    EXPECT_EQ(engine.fade_level, 63);
}

// The first frame is held by its own rule: a rate gives 72 / fps ticks (1 above 72); without
// one, 0 and 1 jiffies give 3 and 4 ticks, longer frames 72 × j / 60.
TEST_F(ShotSwitch, FirstStepDelay) {
    // Besides the rule above, fps 73 gives 1 tick, and the negative rate -3 counts as no rate, so
    // 5 jiffies give 72 × 5 / 60 = 6. A rate ignores the jiffies, so fps 1 gives 72 ticks for both
    // 0 and 5. Without a rate, 50 jiffies give 72 × 50 / 60 = 60.
    struct Case {
        int fps;
        uint32_t jiffies;
        uint64_t ticks;
    };
    const Case cases[] = {
        {0, 0, 3},  {0, 1, 4},  {0, 2, 2},  {0, 5, 6},  {1, 0, 72}, {1, 5, 72}, {10, 1, 7},
        {25, 0, 2}, {25, 5, 2}, {73, 0, 1}, {73, 5, 1}, {-3, 5, 6}, {72, 9, 1}, {0, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fps " << c.fps << ", jiffies " << c.jiffies);
        clear_all();
        put("ANIM", counting_anim({c.jiffies, 1, 1}));
        DraftShot draft = plain_shot("ANIM");
        draft.graphics.anim_fps = c.fps;
        put_shot("ROOM", draft);
        // The switch happens at tick 100, so the delay is counted from the switch, not from tick
        // 0.
        engine_tick(ms_for_tick(100));
        go("ROOM");
        EXPECT_EQ(engine.next_step_tick, 100 + c.ticks);
        // One millisecond before the due tick the frame is still 0, so the step runs exactly on
        // that tick.
        engine_tick(ms_for_tick(100 + c.ticks) - 1);
        EXPECT_EQ(shown_frame(), 0);
        engine_tick(ms_for_tick(100 + c.ticks));
        EXPECT_EQ(shown_frame(), 1);
    }
}

// Right after the switch, frame 0 is shown from plane set 0 and frame_counter is 1. A single-delta
// animation starts with anim_frame 0 and one pass already counted. With two or more deltas,
// anim_frame is 1 and no pass is counted.
TEST_F(ShotSwitch, AnimationStartState) {
    struct Case {
        size_t deltas;
        int anim_frame;
        int passes;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 0}, Case{5, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.deltas << " delta frames");
        put("ANIM", counting_anim(std::vector<uint32_t>(c.deltas, 1)));
        put_shot("ROOM", plain_shot("ANIM"));
        go("ROOM");
        EXPECT_TRUE(engine.anim_running);
        EXPECT_EQ(engine.frame_counter, 1);
        EXPECT_EQ(engine.anim_frame, c.anim_frame);
        EXPECT_EQ(engine.anim_passes, c.passes);
        EXPECT_EQ(engine.pictures[0]->shown, 0);
        EXPECT_EQ(shown_frame(), 0);
    }
}

// Timer events fall due delay_seconds × 72 + delay_tenths × 72 / 10 ticks after the start.
TEST_F(ShotSwitch, TimerDueTicks) {
    // Worked examples: 1 s 5 tenths gives 72 + 36 = 108, and 15 tenths also give 108. Negative
    // parts count back with truncation toward zero: -1 tenth is -7, so 50 - 7 = 43. For -1 s -9
    // tenths from tick 200: 200 - 72 - 64 = 64. For -5 s from tick 100, 100 - 360 wraps below zero
    // to 2^64 - 260.
    struct Case {
        int seconds;
        int tenths;
        uint64_t start_tick;
        uint64_t due;
    };
    const Case cases[] = {
        {0, 1, 0, 7},           {1, 5, 0, 108},
        {0, 0, 50, 50},         {2, 0, 10, 154},
        {0, -1, 50, 43},        {-1, 0, 100, 28},
        {-1, -9, 200, 64},      {0, 15, 0, 108},
        {32767, 0, 0, 2359224}, {-5, 0, 100, uint64_t{0} - 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << c.tenths << " tenths");
        clear_all();
        put_shot("ROOM", plain_shot());
        DraftShot draft = plain_shot();
        draft.events = {timer_event(c.seconds, c.tenths, {go_to("ROOM")})};
        put_shot("TIMED", draft);
        engine_tick(ms_for_tick(c.start_tick));
        go("TIMED");
        ASSERT_EQ(engine.timer_count, 1);
        EXPECT_EQ(engine.timers[0].due_tick, c.due);
        // Due ticks above 3,000,000 (the 32767-second case and the wrapped one) are checked only
        // for their value.
        if (c.due > 3000000) continue;  // never falls due in practice
        // A timer due at or before the start tick has no earlier tick on which it must still be
        // waiting.
        if (c.due > c.start_tick) {
            engine_tick(ms_for_tick(c.due) - 1);
            EXPECT_EQ(current_name(), "TIMED");
        }
        // Ticking to the later of due and start tick fires the timer, so a timer already overdue
        // at the switch fires on the next tick at the start time.
        engine_tick(ms_for_tick(std::max(c.due, c.start_tick)));
        EXPECT_EQ(current_name(), "ROOM");
    }
}

// Only the first 64 timer events get a slot, in event order, and the key event is skipped without
// using one. The 65th timer, the one that goes to NEXT, is never scheduled. So the shot is still
// ROOM once all 64 have fired and emptied the table.
TEST_F(ShotSwitch, AtMost64TimersAreScheduled) {
    put_shot("NEXT", plain_shot());
    DraftShot draft = plain_shot();
    for (int i = 0; i < 64; ++i)
        draft.events.push_back(timer_event(0, 0, {avenue_doing(ACTION_NONE)}));
    draft.events.push_back(key_event(EVENT_KEY_1, {}));  // not a timer: does not count
    draft.events.push_back(timer_event(0, 0, {go_to("NEXT")}));
    put_shot("ROOM", draft);
    go("ROOM");
    EXPECT_EQ(engine.timer_count, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(engine.timers[i].event, &engine.current_shot->events[i]);
    for (uint64_t ms = 0; ms < 3000; ms += 100)
        engine_tick(ms);
    EXPECT_EQ(engine.timer_count, 0);
    EXPECT_EQ(current_name(), "ROOM");
}

// engine_teardown releases the current shot and every current and old picture, but leaves
// fade_phase and return_depth as they were. Switching a second time to the same fading shot is
// what fills old_pictures.
TEST_F(ShotSwitch, TeardownReleasesWhatTheEngineHolds) {
    put("WHITE", flat_ilbm(1));
    DraftShot draft = plain_shot("WHITE", 1);
    draft.graphics.overlays = {"WHITE", "WHITE", "WHITE"};
    put_shot("ROOM", draft);
    go("ROOM");
    go("ROOM");  // fading: the old pictures are kept
    ASSERT_NE(engine.old_pictures[3], nullptr);
    engine.return_depth = 2;
    engine_teardown();
    EXPECT_EQ(engine.current_shot, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(engine.pictures[i], nullptr);
        EXPECT_EQ(engine.old_pictures[i], nullptr);
    }
    EXPECT_EQ(engine.fade_phase, FADE_OUT);
    EXPECT_EQ(engine.return_depth, 2);
}

}  // namespace
