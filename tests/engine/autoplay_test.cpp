/*
 * Tests the autoplay point picker and replay determinism. Most tests measure how many rand()
 * numbers autoplay_pick_point draws: they reseed, run it, take the next number and look up its
 * position in the known sequence for that seed. From those numbers they rebuild the expected
 * point, so they check both the draw count and the draw order. Other tests check when it declines,
 * and that button A at its answer reaches the chosen event. The Replay fixture builds four linked
 * shots and plays two simulated minutes twice, expecting identical traces for equal seeds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The C runtime's numbers after srand(seed).
std::vector<int> rand_sequence(unsigned seed, size_t n) {
    std::srand(seed);
    std::vector<int> numbers(n);
    for (int& v : numbers)
        v = std::rand();
    return numbers;
}

// How many numbers `run` draws from rand() after srand(seed): the position of the next number
// in the replayed sequence.
int draws_by(unsigned seed, const std::function<void()>& run) {
    // 2000 numbers cover the longest expected run, 801 draws; a run of more than 1999 draws
    // returns -1.
    const std::vector<int> sequence = rand_sequence(seed, 2000);
    std::srand(seed);
    run();
    const int next = std::rand();
    for (size_t i = 0; i < sequence.size(); ++i)
        if (sequence[i] == next) return static_cast<int>(i);
    return -1;
}

// A hotspot whose box is (left, top)-(right, bottom) and whose polygon is a rectangle
// `margin` pixels larger on every side.
DraftEvent boxed(int left, int top, int right, int bottom, int margin, const std::string& name) {
    // The polygon is wider than the box by `margin` on every side, so picked points must come from
    // the box, not the polygon.
    DraftEvent event = hotspot(left, top, right, bottom, {report(name)});
    event.points = {{left - margin, top - margin},
                    {right + margin, top - margin},
                    {right + margin, bottom + margin},
                    {left - margin, bottom + margin}};
    return event;
}

using Autoplay = EngineTest;

TEST_F(Autoplay, DrawOrderAndPoint) {
    struct Case {
        const char* what;
        std::vector<DraftEvent> events;
        int draws;
        // The expected point from the replayed numbers n[0], n[1], ...
        std::function<std::pair<int, int>(const std::vector<int>&)> point;
    };
    // In "x then y", n[0] picks the event, n[1] % 40 picks one of columns 100 to 139 and n[2] % 10
    // picks one of rows 20 to 29. A box one column or one row wide skips that draw, and a single
    // pixel needs only the event draw.
    const std::vector<Case> cases = {
        {"single pixel",
         {boxed(50, 60, 50, 60, 10, "P")},
         1,
         [](const std::vector<int>&) {
             return std::pair{50, 60};
         }},
        {"x then y",
         {boxed(100, 20, 139, 29, 10, "P")},
         3,
         [](const std::vector<int>& n) {
             return std::pair{100 + n[1] % 40, 20 + n[2] % 10};
         }},
        {"single column",
         {boxed(7, 20, 7, 29, 10, "P")},
         2,
         [](const std::vector<int>& n) {
             return std::pair{7, 20 + n[1] % 10};
         }},
        {"single row",
         {boxed(100, 5, 139, 5, 10, "P")},
         2,
         [](const std::vector<int>& n) {
             return std::pair{100 + n[1] % 40, 5};
         }},
        {"second of two",
         {boxed(0, 0, 9, 9, 1, "Q"), boxed(100, 20, 139, 29, 10, "P")},
         3,
         [](const std::vector<int>& n) {
             return std::pair{100 + n[1] % 40, 20 + n[2] % 10};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        DraftShot draft = plain_shot();
        draft.events = c.events;
        put_shot("ROOM", draft);
        go("ROOM");
        // A seed whose first number picks the last event.
        unsigned seed = 1;
        // Searches for the smallest seed whose first number selects the last event. With one
        // event, seed 1 always qualifies, because any number % 1 is 0. With two, the seed must
        // give an odd first number.
        while (rand_sequence(seed, 1)[0] % static_cast<int>(c.events.size()) !=
               static_cast<int>(c.events.size()) - 1)
            ++seed;
        int32_t x = -1, y = -1;
        bool found = false;
        EXPECT_EQ(draws_by(seed, [&] { found = autoplay_pick_point(&x, &y); }), c.draws);
        ASSERT_TRUE(found);
        EXPECT_EQ(std::pair(int{x}, int{y}), c.point(rand_sequence(seed, 3)));
    }
}

TEST_F(Autoplay, NothingToClick) {
    DraftEvent announced = hotspot(10, 10, 20, 20, {report("A")});
    // Four points are promised but none are stored, so the hotspot has no usable outline.
    announced.points.clear();
    announced.point_count = 4;  // no point record
    DraftEvent one_point = hotspot(10, 10, 20, 20, {report("B")});
    one_point.points.resize(1);
    DraftEvent outside = hotspot(10, 10, 20, 20, {report("C")});
    for (auto& p : outside.points)
        p.x += 100;  // the polygon misses its box
    struct Case {
        const char* what;
        std::vector<DraftEvent> events;
        int draws;
    };
    // A hotspot that can never give a point costs 801 draws before the picker gives up. With no
    // hotspot of at least two points, it declines without drawing at all.
    const Case cases[] = {
        {"points announced but absent", {announced}, 801},
        {"polygon outside its box", {outside}, 801},
        {"no event with two points", {one_point, key_event(EVENT_BUTTON_B, {report("D")})}, 0},
        {"no events", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        DraftShot draft = plain_shot();
        draft.events = c.events;
        put_shot("ROOM", draft);
        go("ROOM");
        // Sentinel values: a failed pick must leave both outputs untouched.
        int32_t x = 1234, y = 5678;
        EXPECT_EQ(draws_by(7, [&] { EXPECT_FALSE(autoplay_pick_point(&x, &y)); }), c.draws);
        EXPECT_EQ(x, 1234);
        EXPECT_EQ(y, 5678);
    }
}

TEST_F(Autoplay, NoDrawsWithoutAShotOrDuringAFade) {
    DraftShot draft = plain_shot("BLANK", 1);
    draft.events = {hotspot(0, 0, 100, 100, {report("A")})};
    put_shot("ROOM", draft);
    int32_t x = 0, y = 0;
    auto pick = [&] { EXPECT_FALSE(autoplay_pick_point(&x, &y)); };
    // No shot has been entered yet, so there is nothing to pick from.
    EXPECT_EQ(draws_by(3, pick), 0);
    go("ROOM");
    ASSERT_EQ(engine.fade_phase, FADE_OUT);
    EXPECT_EQ(draws_by(3, pick), 0);
    // The fade starts out, turns to fade-in after 100 ms and is over by 1000 ms; only then does
    // the picker answer.
    engine_tick(100);
    ASSERT_EQ(engine.fade_phase, FADE_IN);
    EXPECT_EQ(draws_by(3, pick), 0);
    engine_tick(1000);
    ASSERT_EQ(engine.fade_phase, FADE_NONE);
    EXPECT_TRUE(autoplay_pick_point(&x, &y));
}

// Every answer is a point where button A takes the event drawn as the candidate; a candidate
// wholly under an earlier hotspot gives no answer.
TEST_F(Autoplay, AnswersOnlyWhereButtonATakesTheCandidate) {
    struct Case {
        const char* what;
        std::vector<DraftEvent> events;
        bool second_reachable;
    };
    const Case cases[] = {
        {"hidden",
         {hotspot(0, 0, 100, 100, {report("E0")}), hotspot(20, 20, 40, 40, {report("E1")})},
         false},
        {"partly covered",
         {hotspot(0, 0, 100, 100, {report("E0")}), hotspot(50, 50, 150, 150, {report("E1")})},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        DraftShot draft = plain_shot();
        draft.events = c.events;
        put_shot("ROOM", draft);
        go("ROOM");
        int answered[2] = {0, 0};
        int refused = 0;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            // The first number modulo the event count names the candidate, mirroring the picker's
            // own event draw.
            const int candidate = rand_sequence(seed, 1)[0] % 2;
            std::srand(seed);
            int32_t x = 0, y = 0;
            if (!autoplay_pick_point(&x, &y)) {
                // Only the second hotspot can be refused, since nothing lies above the first.
                EXPECT_EQ(candidate, 1);
                ++refused;
                continue;
            }
            ++answered[candidate];
            CaptureStderr();
            // Button A at the answer must report exactly the candidate, proving the point is not
            // covered by an earlier hotspot.
            engine_button_a(x, y);
            EXPECT_EQ(GetCapturedStderr(), reported("E" + std::to_string(candidate)))
                << "(" << x << ", " << y << ")";
        }
        EXPECT_GT(answered[0], 0);
        EXPECT_EQ(answered[1] > 0, c.second_reachable);
        // In "hidden", E1's box lies wholly inside E0's, so every E1 candidate is refused. In
        // "partly covered", E1 can still be reached in its uncovered corner.
        EXPECT_EQ(refused > 0, !c.second_reachable);
    }
}

// The same seeds and the same inputs at the same times replay the same game.
class Replay : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Four shots linked by hotspots, keys and timers, with choices weighted by frame masks,
        // remembered avenues and returns, so the choice seed and rand() both shape the path.
        put("ANIM", anim_showing({1, 2, 3, 0, 1}));
        auto masked = [](DraftAvenue avenue, uint8_t mask) {
            avenue.frame_mask = Bytes{mask};
            return avenue;
        };
        auto remembered = [](DraftAvenue avenue) {
            avenue.flags = AVENUE_REMEMBER;
            return avenue;
        };
        DraftShot start = plain_shot("ANIM");
        start.graphics.anim_fps = 8;
        start.events = {
            hotspot(0, 0, 159, 199, {go_to("A", 3), go_to("B", 1)}),
            hotspot(160, 0, 319, 199, {masked(go_to("B"), 0xC0), masked(go_to("C"), 0x30)}),
            timer_event(3, 0, {go_to("A"), go_to("B"), go_to("C")}),
        };
        put_shot("START", start);
        DraftShot a = plain_shot("ANIM", 1);
        a.events = {
            hotspot(0, 0, 200, 100, {go_to("START"), remembered(go_to("B", 2))}),
            key_event(EVENT_KEY_ESCAPE, {go_to("START")}),
            timer_event(2, 5, {go_to("START", 2), go_to("B"), go_to("C", 3)}),
        };
        put_shot("A", a);
        DraftShot b = plain_shot();
        b.events = {
            hotspot(50, 50, 250, 150, {remembered(go_to("C")), avenue_doing(ACTION_RETURN)}),
            key_event(EVENT_BUTTON_B, {go_to("A"), go_to("C")}),
            timer_event(1, 7, {avenue_doing(ACTION_RETURN), go_to("START")}),
        };
        put_shot("B", b);
        DraftShot c = plain_shot("ANIM");
        c.graphics.anim_fps = 20;
        c.events = {
            hotspot(100, 0, 319, 199, {go_to("A"), go_to("B"), go_to("START")}),
            timer_event(0, 9, {avenue_doing(ACTION_RETURN), go_to("START", 2)}),
        };
        put_shot("C", c);
    }

    // Plays 2 minutes of simulated time; returns the trace lines.
    std::string play(unsigned rand_seed, int16_t choice_seed) {
        clear_all();
        engine.trace_shots = true;
        CaptureStderr();
        // START is entered under the start choice seed, and only then is the tested seed set, so
        // each play begins from the same state.
        engine.choice_seed = ENGINE_CHOICE_SEED_START;
        EXPECT_EQ(engine_go_to_shot("START"), 0);
        engine.choice_seed = choice_seed;
        std::srand(rand_seed);
        // Every 5 ms until two minutes: an autoplay click each 1.5 s, Escape at 3.5 s into each 7
        // s, button B each 11 s. The loop stops early on a quit request.
        for (uint64_t t = 0; t <= 120000 && !engine.quit_requested; t += 5) {
            engine_tick(t);
            int32_t x = 0, y = 0;
            if (t % 1500 == 0 && autoplay_pick_point(&x, &y)) engine_button_a(x, y);
            if (t % 7000 == 3500) engine_key(EVENT_KEY_ESCAPE);
            if (t % 11000 == 0) engine_button_b();
        }
        // Teardown runs before the capture is read, so anything it writes is part of the compared
        // trace.
        engine_teardown();
        return GetCapturedStderr();
    }
};

TEST_F(Replay, SameSeedsAndInputsReplayTheSameGame) {
    const std::string first = play(11, 2024);
    const std::string second = play(11, 2024);
    EXPECT_EQ(first, second);
    // More than 40 lines, so equal traces show a real game being replayed and not an empty one.
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 40) << first;
    // The seeds matter: other seeds give another game.
    EXPECT_NE(play(11, 2025), first);
    EXPECT_NE(play(12, 2024), first);
}

}  // namespace
