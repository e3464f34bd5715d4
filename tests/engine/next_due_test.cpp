// engine_next_due_ms: a loop that reads the clock only at the engine's deadlines sees the same
// game as one that reads it every millisecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using EngineNextDue = EngineTest;

// An avenue to `target` enabled only while the frame counter is one of `frames` (1 to 8).
DraftAvenue on_frames(const std::string& target, std::vector<int> frames) {
    DraftAvenue a = go_to(target);
    uint8_t mask = 0;
    for (int f : frames)
        mask |= static_cast<uint8_t>(0x80u >> (f - 1));
    a.frame_mask = Bytes{mask};
    return a;
}

// What the player would see and what decides the game's next moves.
struct Seen {
    uint64_t ms;
    std::string shot;
    int32_t frame_counter, anim_frame, fade_phase, fade_level, timer_count, passes;
    bool operator==(const Seen&) const = default;
};

Seen seen(uint64_t ms) {
    return {ms,
            engine.current_shot ? engine.current_shot->name : "",
            engine.frame_counter,
            engine.anim_frame,
            engine.fade_phase,
            engine.fade_level,
            engine.timer_count,
            engine.anim_passes};
}

bool same_state(const Seen& a, const Seen& b) {
    return std::tie(a.shot, a.frame_counter, a.anim_frame, a.fade_phase, a.fade_level,
                    a.timer_count, a.passes) == std::tie(b.shot, b.frame_counter, b.anim_frame,
                                                         b.fade_phase, b.fade_level, b.timer_count,
                                                         b.passes);
}

// Every change of what is seen, with the clock reading that brought it, and the log.
struct Played {
    std::vector<Seen> changes;
    std::string log;
};

class Recorder {
  public:
    void tick(uint64_t ms) {
        engine_tick(ms);
        Seen now = seen(ms);
        if (run.changes.empty() || !same_state(run.changes.back(), now)) run.changes.push_back(now);
    }
    Played run;
};

// A game of animations, frame-masked timer avenues and fades, played for `end_ms`.
class Game : public EngineNextDue {
  protected:
    void SetUp() override {
        EngineNextDue::SetUp();
        put("KESP/COUNT.ANIM", counting_anim({1, 2, 5, 0, 3, 1}));
        put("KESP/WHITE.ILBM", flat_ilbm(1));
        DraftShot start = plain_shot("COUNT.ANIM");
        start.events = {timer_event(0, 7, {on_frames("B", {1, 2, 3, 4}), on_frames("C", {5, 6})}),
                        timer_event(1, 3, {go_to("C")})};
        put_shot("STARTSHOT", start);
        DraftShot b = plain_shot("WHITE.ILBM", 1);
        b.events = {timer_event(0, 5, {go_to("C")}), timer_event(1, 0, {go_to("STARTSHOT")})};
        put_shot("KESP/B", b);
        DraftShot c = plain_shot("COUNT.ANIM", 1);
        c.graphics.anim_fps = 25;
        c.graphics.anim_loops = 3;
        c.events = {timer_event(0, 3, {on_frames("B", {2}), on_frames("STARTSHOT", {1, 3, 4})}),
                    timer_event(2, 0, {go_to("STARTSHOT")})};
        put_shot("KESP/C", c);
    }

    Played play(bool deadlines, uint64_t end_ms) {
        clear_all();
        engine.trace_shots = true;
        engine.choice_seed = 77;
        CaptureStderr();
        Recorder r;
        go("startshot");
        r.tick(0);
        for (uint64_t t = 0; t < end_ms;) {
            if (deadlines) {
                const uint64_t due = engine_next_due_ms();
                t = due > t ? due : t + 1;
                if (t > end_ms) break;
            } else {
                ++t;
            }
            r.tick(t);
        }
        r.run.log = GetCapturedStderr();
        return r.run;
    }
};

TEST_F(Game, ReadingTheClockOnlyAtDeadlinesChangesNothing) {
    const Played every_ms = play(false, 20000);
    const Played at_deadlines = play(true, 20000);
    ASSERT_GT(every_ms.changes.size(), 100u);  // the game really moves
    EXPECT_NE(every_ms.log.find("shot: B"), std::string::npos) << every_ms.log;
    EXPECT_NE(every_ms.log.find("shot: C"), std::string::npos) << every_ms.log;
    EXPECT_EQ(at_deadlines.log, every_ms.log);
    ASSERT_EQ(at_deadlines.changes.size(), every_ms.changes.size());
    for (size_t i = 0; i < every_ms.changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at_deadlines.changes[i], every_ms.changes[i]);
    }
}

TEST_F(EngineNextDue, Deadlines) {
    EXPECT_EQ(engine_next_due_ms(), UINT64_MAX);  // no shot
    put("KESP/COUNT.ANIM", counting_anim({1, 2}));
    DraftShot still = plain_shot();
    put_shot("STILL", still);
    go("STILL");
    EXPECT_EQ(engine_next_due_ms(), UINT64_MAX);  // nothing will ever change by itself

    DraftShot timed = plain_shot();
    timed.events = {timer_event(1, 5, {go_to("STILL")}), timer_event(0, 1, {go_to("STILL")})};
    put_shot("TIMED", timed);
    engine_tick(1000);
    go("TIMED");
    // Due at tick 72 + 7: the first millisecond that reads it.
    EXPECT_EQ(engine_next_due_ms(), ms_for_tick(79));
    engine_tick(ms_for_tick(79) - 1);
    EXPECT_EQ(engine_next_due_ms(), ms_for_tick(79));

    // An animation step and a timer: the earlier of the two.
    DraftShot anim = plain_shot("COUNT.ANIM");
    anim.events = {timer_event(0, 0, {avenue_doing(0)})};
    put_shot("ANIM", anim);
    engine_tick(2000);  // tick 144
    go("ANIM");
    EXPECT_EQ(engine_next_due_ms(), 2000u);  // the timer of no delay is due now
    engine_tick(2000);
    EXPECT_EQ(engine_next_due_ms(), ms_for_tick(144 + 4));  // first frame: 1 jiffy, 4 ticks

    // Fades: each level at 70 per second.
    DraftShot faded = plain_shot("BLANK", 1);
    put_shot("FADED", faded);
    go("FADED");
    ASSERT_EQ(engine.fade_phase, FADE_OUT);
    EXPECT_EQ(engine_next_due_ms(), 2000u + 15);  // level 1 at 1000 / 70 ms
    engine_tick(2015);
    ASSERT_EQ(engine.fade_phase, FADE_IN);  // a black frame fades out at level 1
    EXPECT_EQ(engine_next_due_ms(), 2015u + 15);
    engine_tick(2015 + 143);  // 10 levels
    EXPECT_EQ(engine.fade_level, 63 - 10);
    EXPECT_EQ(engine_next_due_ms(), 2015u + 158);  // 11 levels: 157.1 ms

    // Play has ended: nothing more.
    engine.quit_requested = true;
    engine.fade_phase = FADE_NONE;
    EXPECT_EQ(engine_next_due_ms(), UINT64_MAX);
}

}  // namespace
