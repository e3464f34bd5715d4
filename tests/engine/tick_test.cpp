/*
 * Checks what engine_tick does each game tick: the clock, animation step timing and passes, fade
 * levels, the order in which timers fire, how a timer picks among its avenues, and the work loop
 * that runs delay-zero timers after switches. Tests build shots with the EngineTest fixture, drive
 * engine_tick in milliseconds with ms_for_tick giving a tick's first millisecond, and read engine
 * fields or the reports written to stderr. run_animation samples the state after each animation
 * step, so whole step sequences can be compared in one EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using EngineTick = EngineTest;

// The clock runs at 72 ticks per second, rounded down. 13 ms × 72 / 1000 = 0.936 gives tick 0, 14
// ms gives 1.008 and tick 1, and one hour gives 259200.
TEST_F(EngineTick, GameClock) {
    struct Case {
        uint64_t ms;
        uint64_t ticks;
    };
    const Case cases[] = {{0, 0},  {13, 0},    {14, 1},          {27, 1},
                          {28, 2}, {1000, 72}, {3600000, 259200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        engine_tick(c.ms);
        EXPECT_EQ(engine.now_ms, c.ms);
        EXPECT_EQ(engine.now_ticks, c.ticks);
    }
    // With a shot the clock reads the same.
    put_shot("ROOM", plain_shot());
    go("ROOM");
    engine_tick(1000);
    EXPECT_EQ(engine.now_ticks, 72u);
}

// Later frames are held by another jiffy rule than the first: 0 jiffies give 1 tick, 1 jiffy
// 7 ticks, longer frames 72 × j / 60 (at least 1).
TEST_F(EngineTick, LaterStepDelay) {
    // A rate ignores the jiffies, so fps 10 with 2-jiffy frames still steps every 7 ticks. fps -1
    // counts as no rate, and 100 jiffies give 72 × 100 / 60 = 120.
    struct Case {
        int fps;
        uint32_t jiffies;
        uint64_t first;
        uint64_t later;
    };
    const Case cases[] = {
        {0, 0, 3, 1},   {0, 1, 4, 7},  {0, 2, 2, 2},  {0, 5, 6, 6},       {1, 0, 72, 72},
        {1, 5, 72, 72}, {10, 1, 7, 7}, {10, 2, 7, 7}, {25, 0, 2, 2},      {25, 5, 2, 2},
        {73, 0, 1, 1},  {73, 5, 1, 1}, {-1, 1, 4, 7}, {0, 100, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fps " << c.fps << ", jiffies " << c.jiffies);
        clear_all();
        put("ANIM", counting_anim({c.jiffies, c.jiffies, c.jiffies}));
        DraftShot draft = plain_shot("ANIM");
        draft.graphics.anim_fps = c.fps;
        put_shot("ROOM", draft);
        go("ROOM");
        engine_tick(ms_for_tick(c.first));
        ASSERT_EQ(shown_frame(), 1);
        // The second step is scheduled from the tick on which the first one ran, so it is due at
        // first + later.
        const uint64_t second = c.first + c.later;
        EXPECT_EQ(engine.next_step_tick, second);
        engine_tick(ms_for_tick(second) - 1);
        EXPECT_EQ(shown_frame(), 1);
        engine_tick(ms_for_tick(second));
        EXPECT_EQ(shown_frame(), 2);
    }
}

// Ticks every game tick and records the shown frame and the counters after every step.
struct Step {
    int frame;
    int counter;
    int anim_frame;
    int passes;
    // The defaulted == lets whole vectors of steps be compared with EXPECT_EQ.
    bool operator==(const Step&) const = default;
};

// A step is recorded when a pending step was taken or the next step tick moved. Comparing with
// values saved before each tick catches both a rescheduled step and the final one, which clears
// step_pending. Starting at tick 1 assumes the switch happened at tick 0.
std::vector<Step> run_animation(uint64_t until_tick) {
    std::vector<Step> steps;
    for (uint64_t tick = 1; tick <= until_tick; ++tick) {
        const bool pending = engine.step_pending;
        const uint64_t next = engine.next_step_tick;
        engine_tick(ms_for_tick(tick));
        if ((pending && !engine.step_pending) || engine.next_step_tick != next)
            steps.push_back(
                {shown_frame(), engine.frame_counter, engine.anim_frame, engine.anim_passes});
    }
    return steps;
}

// gtest finds PrintTo by argument-dependent lookup, so a failed vector comparison prints each Step
// by its fields.
void PrintTo(const Step& s, std::ostream* os) {
    *os << "{frame " << s.frame << ", counter " << s.counter << ", anim_frame " << s.anim_frame
        << ", passes " << s.passes << "}";
}

// loops is the number of passes before the animation stops. With 1 it stops after the third step,
// when passes reaches 1; with 2 when passes reaches 2; 0 never stops; a negative count stops after
// the first step. With last frame 2, the first step lands on that frame and counts a pass, and
// frame_counter then restarts at 1 while the shown frames go on.
TEST_F(EngineTick, AnimationPassesAndLoops) {
    struct Case {
        const char* what;
        int loops;
        int last_frame;
        uint64_t until_tick;
        std::vector<Step> steps;
        bool still_pending;
    };
    // fps 72: one step per tick. The last two deltas rebuild frames 0 and 1, so every pass
    // shows frames 0 to 3.
    const Case cases[] = {
        {"one pass", 1, -1, 20, {{1, 2, 2, 0}, {2, 3, 3, 0}, {3, 4, 4, 1}}, false},
        {"endless",
         0,
         -1,
         9,
         {{1, 2, 2, 0},
          {2, 3, 3, 0},
          {3, 4, 4, 1},
          {0, 1, 1, 1},
          {1, 2, 2, 1},
          {2, 3, 3, 1},
          {3, 4, 4, 2},
          {0, 1, 1, 2},
          {1, 2, 2, 2}},
         true},
        {"two passes",
         2,
         -1,
         20,
         {{1, 2, 2, 0},
          {2, 3, 3, 0},
          {3, 4, 4, 1},
          {0, 1, 1, 1},
          {1, 2, 2, 1},
          {2, 3, 3, 1},
          {3, 4, 4, 2}},
         false},
        {"negative loops stop after the first step", -1, -1, 20, {{1, 2, 2, 0}}, false},
        {"last frame 2", 2, 2, 20, {{1, 2, 2, 1}, {2, 1, 3, 1}, {3, 2, 4, 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        put("ANIM", anim_showing({1, 2, 3, 0, 1}));
        DraftShot draft = plain_shot("ANIM");
        draft.graphics.anim_fps = 72;
        draft.graphics.anim_loops = c.loops;
        draft.graphics.anim_last_frame = c.last_frame;
        put_shot("ROOM", draft);
        go("ROOM");
        EXPECT_EQ(run_animation(c.until_tick), c.steps);
        EXPECT_EQ(engine.step_pending, c.still_pending);
    }
}

TEST_F(EngineTick, SingleDeltaAnimation) {
    put("ANIM", counting_anim({1}));
    DraftShot draft = plain_shot("ANIM");
    draft.graphics.anim_fps = 72;
    put_shot("ROOM", draft);
    go("ROOM");
    // With one delta, a pass is counted and last frame 0 is taken at the switch, as
    // AnimationStartState also shows.
    EXPECT_EQ(engine.anim_passes, 1);
    EXPECT_EQ(engine.current_shot->anim_last_frame, 0);
    // The one delta goes into both plane sets: frame 1 stays; the counter stays 1 and every
    // step is a pass.
    std::vector<Step> steps = run_animation(4);
    std::vector<Step> expected = {{1, 1, 0, 2}, {1, 1, 0, 3}, {1, 1, 0, 4}, {1, 1, 0, 5}};
    EXPECT_EQ(steps, expected);
}

// A late tick runs at most one step. At tick 20 the step due at 7 runs once, and the next one is
// scheduled 7 ticks after 20, not after 7.
TEST_F(EngineTick, LateTickDelaysLaterSteps) {
    put("ANIM", counting_anim({1, 1, 1}));
    DraftShot draft = plain_shot("ANIM");
    draft.graphics.anim_fps = 10;  // 7 ticks
    put_shot("ROOM", draft);
    go("ROOM");
    engine_tick(ms_for_tick(20));  // due at 7: one step only, scheduled from 20
    EXPECT_EQ(shown_frame(), 1);
    EXPECT_EQ(engine.next_step_tick, 27u);
}

// The expected numbers fit a level of elapsed ms × 63 / 900, where fade-out ends once that level
// passes the target. Target 0 ends at 15 ms (1.05), and target 63 at 915 ms (64.05, while 914
// still gives 63). At 500 ms the level is 35. Fade-in counts down from 63 on the same scale: 62
// after 15 ms, 1 at 899 ms, and over at 900.
TEST_F(EngineTick, FadeOutAndIn) {
    put("BLACK", flat_ilbm(0));
    put("WHITE", flat_ilbm(1));
    struct Case {
        const char* from;
        uint64_t out_ms;  // fade-out length
    };
    for (const Case& c : {Case{"BLACK", 15}, Case{"WHITE", 915}}) {
        SCOPED_TRACE(c.from);
        clear_all();
        put_shot("FROM", plain_shot(c.from));
        DraftShot to = plain_shot("WHITE", 1);
        to.events = {timer_event(0, 0, {report("FIRED")})};
        put_shot("TO", to);
        go("FROM");
        const uint64_t start = 10000;
        engine_tick(start);
        go("TO");
        if (c.out_ms > 500) {
            engine_tick(start + 500);
            EXPECT_EQ(engine.fade_level, 35);
        }
        engine_tick(start + c.out_ms - 1);
        EXPECT_EQ(engine.fade_phase, FADE_OUT);
        EXPECT_NE(engine.old_pictures[0], nullptr);
        CaptureStderr();
        engine_tick(start + c.out_ms);
        EXPECT_EQ(engine.fade_phase, FADE_IN);
        EXPECT_EQ(engine.fade_level, 63);
        EXPECT_EQ(engine.old_pictures[0], nullptr);
        // TO's timer is not scheduled during the fade, so it cannot fire while input is blocked.
        EXPECT_EQ(engine.timer_count, 0);

        const uint64_t in = start + c.out_ms;
        engine_tick(in + 14);
        EXPECT_EQ(engine.fade_level, 63);
        engine_tick(in + 15);
        EXPECT_EQ(engine.fade_level, 62);
        engine_tick(in + 899);
        EXPECT_EQ(engine.fade_level, 1);
        EXPECT_EQ(engine.timer_count, 0);
        EXPECT_TRUE(engine_input_blocked());
        engine_tick(in + 900);
        EXPECT_EQ(engine.fade_phase, FADE_NONE);
        EXPECT_EQ(engine.fade_level, 0);
        // The timer is scheduled on the tick that ends the fade, but fires only on the next one.
        EXPECT_EQ(engine.timer_count, 1);
        EXPECT_EQ(GetCapturedStderr(), "");  // the timer waits for the next tick
        CaptureStderr();
        engine_tick(in + 901);
        EXPECT_EQ(GetCapturedStderr(), reported("FIRED"));
    }
}

// A tick far past the end of the fade-out only moves into the fade-in, and the next late tick only
// ends the fade-in: one phase change per tick.
TEST_F(EngineTick, LateTickEndsEachFadePhaseAtOnce) {
    put_shot("TO", plain_shot("BLANK", 1));
    go("TO");
    engine_tick(100000);
    EXPECT_EQ(engine.fade_phase, FADE_IN);
    engine_tick(200000);
    EXPECT_EQ(engine.fade_phase, FADE_NONE);
}

// A delay in tenths becomes tenths × 72 / 10 ticks, so 5 gives 36, 7 gives 50 and 10 gives 72. At
// tick 72 every timer is due and they fire by due tick. At tick 36 only the 5-tenth ones fire.
TEST_F(EngineTick, TimerOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> timers;  // delay in tenths, name
        uint64_t tick;
        std::string log;
    };
    const Case cases[] = {
        {"by due tick", {{10, "C"}, {5, "A"}, {7, "B"}}, 72, "ABC"},
        {"ties in slot order", {{5, "A"}, {5, "B"}}, 72, "AB"},
        // A leaves slot 0 to C, the last entry.
        {"three ties", {{5, "A"}, {5, "B"}, {5, "C"}}, 72, "ACB"},
        // D takes A's slot and then comes before C.
        {"removal moves the last entry", {{5, "A"}, {5, "B"}, {10, "C"}, {10, "D"}}, 72, "ABDC"},
        {"only what is due", {{5, "A"}, {10, "B"}, {5, "C"}}, 36, "AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        DraftShot draft = plain_shot();
        for (const auto& [tenths, name] : c.timers)
            draft.events.push_back(timer_event(0, tenths, {report(name)}));
        put_shot("ROOM", draft);
        go("ROOM");
        CaptureStderr();
        engine_tick(ms_for_tick(c.tick));
        std::string expected;
        for (char name : c.log)
            expected += reported(std::string(1, name));
        EXPECT_EQ(GetCapturedStderr(), expected);
    }
}

// A timer and an animation step due at the same tick: the step goes first, so the timer's
// choice sees the next frame counter. Avenue "ONE" is enabled in frame 1 only, "TWO" in 2.
TEST_F(EngineTick, AnimationStepBeforeTimerOnTies) {
    put("ANIM", counting_anim({1, 1, 1}));
    struct Case {
        int fps;  // first step after 72 / fps ticks
        int tenths;
        const char* taken;
    };
    // fps 10 puts the first step at 72 / 10 = 7 ticks, the same tick as the 1-tenth timer, and the
    // step goes first. fps 9 gives 8 ticks, so the timer at 7 still sees frame 1. fps 12 gives 6
    // ticks, before the timer.
    for (const Case& c : {Case{10, 1, "TWO"}, Case{9, 1, "ONE"}, Case{12, 1, "TWO"}}) {
        SCOPED_TRACE(testing::Message() << "fps " << c.fps);
        clear_all();
        DraftAvenue one = report("ONE");
        one.frame_mask = Bytes{0x80};
        DraftAvenue two = report("TWO");
        two.frame_mask = Bytes{0x40};
        DraftShot draft = plain_shot("ANIM");
        draft.graphics.anim_fps = c.fps;
        draft.events = {timer_event(0, c.tenths, {one, two})};
        put_shot("ROOM", draft);
        go("ROOM");
        CaptureStderr();
        for (uint64_t tick = 1; tick <= 20; ++tick)
            engine_tick(ms_for_tick(tick));
        EXPECT_EQ(GetCapturedStderr(), reported(c.taken));
    }
}

// When no avenue can be picked by weight, the timer takes its first avenue. Weights 2 and -2 sum
// to 0 and give FIRST, and an avenue masked out of every frame is still taken. An empty list does
// nothing. In every case choice_seed is unchanged, so no random draw was made, and the timer is
// removed.
TEST_F(EngineTick, TimerFallsBackToItsFirstAvenue) {
    struct Case {
        const char* what;
        std::vector<DraftAvenue> avenues;
        std::string log;
    };
    DraftAvenue masked = report("MASKED");
    masked.frame_mask = Bytes{0x00};
    std::vector<Case> cases = {
        {"weights summing to 0", {report("FIRST"), report("SECOND")}, reported("FIRST")},
        {"all disabled", {masked}, reported("MASKED")},
        {"no avenues", {}, ""},
    };
    cases[0].avenues[0].weight = 2;
    cases[0].avenues[1].weight = -2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        DraftShot draft = plain_shot();
        draft.events = {timer_event(0, 0, c.avenues)};
        put_shot("ROOM", draft);
        go("ROOM");
        const int16_t seed = engine.choice_seed;
        CaptureStderr();
        engine_tick(10);
        EXPECT_EQ(GetCapturedStderr(), c.log);
        EXPECT_EQ(engine.choice_seed, seed);
        EXPECT_EQ(engine.timer_count, 0);
    }
}

// A's timer falls due at tick 7 and switches to B. B's delay-zero timer falls due in that same
// tick and switches to C, all within one engine_tick. Tracing starts after the switch to A, so
// only B and C are logged.
TEST_F(EngineTick, DelayZeroTimersFireInTheSameTickAfterASwitch) {
    DraftShot a = plain_shot();
    a.events = {timer_event(0, 1, {go_to("B")})};
    DraftShot b = plain_shot();
    b.events = {timer_event(0, 0, {go_to("C")}), timer_event(0, 1, {go_to("A")})};
    put_shot("A", a);
    put_shot("B", b);
    put_shot("C", plain_shot());
    go("A");
    engine.trace_shots = true;
    CaptureStderr();
    engine_tick(ms_for_tick(7));
    std::string log = GetCapturedStderr();
    EXPECT_EQ(current_name(), "C");
    EXPECT_EQ(log, "shot: B  [" + dir / "B" + "]\nshot: C  [" + dir / "C" + "]\n");
}

// Each case starts a chain of delay-zero switches within one tick. A shot that switches to itself
// repeats up to the loop's 64-iteration cap. A quit request ends the loop before the second
// timer's switch. A switch into a fading shot ends it after that one switch. Tracing starts after
// the first switch to LOOP, so only switches made inside the tick are counted.
TEST_F(EngineTick, WorkLoopStops) {
    struct Case {
        const char* what;
        std::vector<DraftEvent> events;
        size_t switches;  // trace lines in one tick
        bool quit;
    };
    DraftShot faded = plain_shot("BLANK", 1);
    put_shot("FADED", faded);
    const Case cases[] = {
        {"after 64 iterations", {timer_event(0, 0, {go_to("LOOP")})}, 64, false},
        {"when play ends",
         {timer_event(0, 0, {avenue_doing(ACTION_QUIT)}), timer_event(0, 0, {go_to("LOOP")})},
         0,
         true},
        {"when a fade begins",
         {timer_event(0, 0, {go_to("FADED")}), timer_event(0, 0, {go_to("LOOP")})},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        DraftShot loop = plain_shot();
        loop.events = c.events;
        put_shot("LOOP", loop);
        go("LOOP");
        engine.trace_shots = true;
        CaptureStderr();
        // 5 ms is still tick 0, the tick of the switch.
        engine_tick(5);
        std::string log = GetCapturedStderr();
        EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), '\n')), c.switches) << log;
        EXPECT_EQ(engine.quit_requested, c.quit);
        if (c.quit) {
            // After the end nothing runs any more.
            CaptureStderr();
            engine_tick(1000);
            EXPECT_EQ(GetCapturedStderr(), "");
            // The second timer never ran, so it is still scheduled.
            EXPECT_EQ(engine.timer_count, 1);
        }
    }
}

}  // namespace
