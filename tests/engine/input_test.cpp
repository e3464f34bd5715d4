/*
 * Tests how the engine turns player input into avenues: hotspot_contains counts crossings to
 * decide whether a point lies in an event's polygon, choose_avenue filters avenues by frame mask
 * and draws one with the 16-bit choice seed, and engine_button_a, engine_button_b and engine_key
 * pick an event of the current shot and take one of its avenues. The EngineTest cases write shots
 * into the temporary game directory, switch to them with go, then watch stderr, the return stack,
 * the choice seed and the mixer channels. The engine is one global, so cases that need a fresh
 * state call clear_all first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Builds an event holding only a polygon; point_count follows the vector's size, and callers may
// overwrite it to announce points that are not there.
ShotEvent polygon(std::vector<HotspotPoint> points) {
    ShotEvent event;
    event.point_count = static_cast<int32_t>(points.size());
    event.points = std::move(points);
    return event;
}

// The expected results pin the exact rule at the boundary: on the square the left edge and the
// corner (20, 20) count as inside, while the right, top and bottom edges and the corner (10, 10)
// do not, and the diamond's centre, level with two of its vertices, counts as outside.
TEST(HotspotContains, CrossingCount) {
    const ShotEvent square = polygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    const ShotEvent square_closed = polygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}});
    const ShotEvent diamond = polygon({{20, 10}, {30, 20}, {20, 30}, {10, 20}});
    const ShotEvent diamond_closed = polygon({{20, 10}, {30, 20}, {20, 30}, {10, 20}, {20, 10}});
    ShotEvent announced = polygon({});
    announced.point_count = 5;  // no point record
    // Fewer than three points enclose nothing: a single point and a segment report false even for
    // (15, 15), which lies on both.
    const ShotEvent one_point = polygon({{15, 15}});
    const ShotEvent segment = polygon({{10, 10}, {20, 20}});
    struct Case {
        const ShotEvent* event;
        const char* name;
        int32_t x;
        int32_t y;
        bool inside;
    };
    const Case cases[] = {
        {&square, "square", 15, 15, true},
        {&square, "square", 10, 15, true},
        {&square, "square", 20, 15, false},
        {&square, "square", 15, 10, false},
        {&square, "square", 15, 20, false},
        {&square, "square", 10, 10, false},
        {&square, "square", 20, 20, true},
        {&square, "square", 5, 15, false},
        {&square, "square", 25, 15, false},
        {&diamond, "diamond", 20, 15, true},
        {&diamond, "diamond", 20, 25, true},
        {&diamond, "diamond", 20, 20, false},
        {&diamond, "diamond", 25, 20, false},
        {&diamond, "diamond", 14, 16, true},
        {&diamond, "diamond", 12, 12, false},
        {&announced, "announced but absent", 15, 15, false},
        {&one_point, "one point", 15, 15, false},
        {&segment, "segment", 15, 15, false},
        {&segment, "segment", 16, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " (" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hotspot_contains(*c.event, c.x, c.y), c.inside);
        // A repeated closing point changes nothing.
        if (c.event == &square) {
            EXPECT_EQ(hotspot_contains(square_closed, c.x, c.y), c.inside);
        }
        if (c.event == &diamond) {
            EXPECT_EQ(hotspot_contains(diamond_closed, c.x, c.y), c.inside);
        }
    }
}

// Coordinates near the 16-bit limits: the crossing x of the diagonal must not overflow.
TEST(HotspotContains, ExtremeCoordinates) {
    // Everything at or above the diagonal from (-32768, -32768) to (32767, 32767).
    const ShotEvent triangle = polygon({{-32768, -32768}, {32767, 32767}, {-32768, 32767}});
    // Edges of both triangles span 65535 units in x or y, so a product of two such differences
    // reaches about 4.29e9 (65535 × 65535), beyond INT32_MAX.
    const ShotEvent wide = polygon({{-32768, 0}, {32767, 32767}, {32767, -32768}});
    struct Case {
        const ShotEvent* event;
        int32_t x;
        int32_t y;
        bool inside;
    };
    // The INT32_MAX and INT32_MIN queries lie far outside the 16-bit range of any vertex and must
    // still come out false.
    const Case cases[] = {
        {&triangle, 0, 32000, true},      {&triangle, 0, -100, false},
        {&triangle, -32000, 32000, true}, {&triangle, 31000, 32000, true},
        {&triangle, 32500, 32000, false}, {&triangle, -1, 0, true},
        {&triangle, 0, 0, false},  // on the diagonal: the crossing lies at x and counts
        {&wide, 32000, 30000, true},      {&wide, -30000, 30000, false},
        {&wide, 0, -10000, true},         {&wide, 0, -32000, false},
        {&wide, INT32_MAX, 100, false},   {&triangle, INT32_MIN, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hotspot_contains(*c.event, c.x, c.y), c.inside);
    }
}

using AvenueChoice = EngineTest;

// Avenues that differ only in weight; every other field keeps its default, so the draw depends on
// the weights alone.
std::vector<Avenue> weighted(const std::vector<int32_t>& weights) {
    std::vector<Avenue> avenues(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        avenues[i].weight = weights[i];
    return avenues;
}

// Frame f reads bit 0x80 >> ((f - 1) % 8) of byte (f - 1) / 8, and frames past the mask's end are
// enabled: frame 3 reads byte 0, bit 0x20, set in 0xA0, while frame 9 lies past the one-byte mask.
// Two zero bytes disable frames 1 to 16, and an empty mask disables none.
TEST_F(AvenueChoice, FrameMask) {
    Avenue a0;
    a0.weight = 1;
    a0.frame_mask = std::vector<uint8_t>{0xA0};
    Avenue two;
    two.weight = 1;
    two.frame_mask = std::vector<uint8_t>{0x00, 0x00};
    Avenue empty;
    empty.weight = 1;
    empty.frame_mask = std::vector<uint8_t>{};
    struct Case {
        const Avenue* avenue;
        const char* name;
        std::vector<int32_t> enabled_frames;  // from 1 to 20
    };
    const Case cases[] = {
        {&a0, "0xA0", {1, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {&two, "two zero bytes", {17, 18, 19, 20}},
        {&empty, "empty", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lone avenue of weight 1 is always drawn once enabled, so the result depends on the
        // mask alone.
        std::vector<Avenue> list(1);
        list[0].weight = 1;
        list[0].frame_mask = c.avenue->frame_mask;
        std::vector<int32_t> enabled;
        for (int32_t frame = 1; frame <= 20; ++frame) {
            // choose_avenue tests the mask against the global frame counter, not against a
            // parameter.
            engine.frame_counter = frame;
            if (choose_avenue(list)) enabled.push_back(frame);
        }
        EXPECT_EQ(enabled, c.enabled_frames);
    }
}

// Each draw over an enabled avenue advances the 16-bit seed once; the expected chains fix the
// generator's exact output, including results that turn negative, so any change to its arithmetic
// shows here.
TEST_F(AvenueChoice, Generator) {
    struct Case {
        int16_t seed;
        std::vector<int16_t> next;
    };
    const Case cases[] = {
        {7623, {-1951, -5342, -3891}},
        {0, {19, 266, 3477}},
        {2600, {-1714}},
        {-10000, {1091}},
        {10000, {-1053}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        engine.choice_seed = c.seed;
        engine.frame_counter = 1;
        std::vector<Avenue> one = weighted({1});
        for (int16_t expected : c.next) {
            ASSERT_NE(choose_avenue(one), nullptr);
            EXPECT_EQ(engine.choice_seed, expected);
        }
    }
}

// The seed advances first, r is the new seed modulo the weight sum S with C++ truncation, and the
// walk takes the first avenue whose running sum exceeds r. With seed 0 and weights {3, 5}, the
// seed becomes 19 and r = 19 % 8 = 3; the running sum 3 is not above 3 but 8 is, so index 1. Seed
// 7623 becomes -1951, and -1951 % 2 = -1, so the first avenue's 1 is already above.
TEST_F(AvenueChoice, WeightedWalk) {
    struct Case {
        const char* what;
        int16_t seed;  // advances before the draw: 7623 to -1951, 0 to 19
        std::vector<int32_t> weights;
        int chosen;  // -1: none
        bool seed_moves;
    };
    const Case cases[] = {
        {"r = -1 takes the first", 7623, {1, 1}, 0, true},
        {"r = 3 of 8", 0, {3, 5}, 1, true},
        {"r = 7 of 12", 0, {3, 5, 4}, 1, true},
        {"r = 4 of 15", 0, {10, 5}, 0, true},
        {"zero weights are skipped", 0, {0, 0, 5, 0}, 2, true},
        {"negative weight", 0, {-3, 5}, 1, true},  // S 2, r 1
        {"negative sum", 0, {-5, 2}, -1, true},    // S -3, r 1: never above
        {"sum 0", 0, {1, -1}, -1, false},
        {"no avenues", 0, {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.choice_seed = c.seed;
        engine.frame_counter = 1;
        std::vector<Avenue> list = weighted(c.weights);
        const Avenue* got = choose_avenue(list);
        EXPECT_EQ(got ? static_cast<int>(got - list.data()) : -1, c.chosen);
        // The seed stays put only in the cases whose weight sum is 0, where no draw is made at
        // all.
        EXPECT_EQ(engine.choice_seed != c.seed, c.seed_moves);
    }
}

// Weights from a damaged file wrap in 32 bits: 131076 × 32767 + 4 is 2^32, a sum of 0.
TEST_F(AvenueChoice, WeightSumWrapsIn32Bits) {
    // 131076 × 32767 is 2^32 − 4, so the final weight of 4 brings the sum to exactly 2^32.
    std::vector<int32_t> weights(131076, 32767);
    weights.push_back(4);
    std::vector<Avenue> list = weighted(weights);
    engine.choice_seed = 0;
    engine.frame_counter = 1;
    // A sum that wraps to 0 takes the same path as weights summing to 0: no avenue and no seed
    // change.
    EXPECT_EQ(choose_avenue(list), nullptr);
    EXPECT_EQ(engine.choice_seed, 0);
    // 2^32 + 3 wraps to 3: r = 19 % 3 = 1, and the first avenue's 32767 is above it.
    list.back().weight = 7;
    EXPECT_EQ(choose_avenue(list), &list[0]);
    EXPECT_EQ(engine.choice_seed, 19);
}

using EngineInput = EngineTest;

// Button A takes the first event, in list order, whose box and polygon both hold the pointer,
// whatever the event's kind: (60, 60) lies in FIRST and SECOND and gets FIRST; (100, 60) is on
// FIRST's right edge, outside as in CrossingCount, so SECOND. (130, 120) is inside BOX's polygon
// but past its right of 120, and NOPOINTS has no points, so neither is taken.
TEST_F(EngineInput, ButtonAFindsTheFirstHotspotUnderThePointer) {
    DraftShot draft = plain_shot();
    DraftEvent timer = hotspot(200, 100, 220, 120, {report("TIMER")});
    timer.kind = EVENT_TIMER;
    timer.delay_seconds = 100;
    DraftEvent key = hotspot(200, 150, 220, 170, {report("KEY")});
    key.kind = EVENT_KEY_1 + 4;
    DraftEvent outside_box = hotspot(100, 100, 140, 140, {report("BOX")});
    outside_box.right = 120;  // the polygon reaches further than the box
    DraftEvent no_points = hotspot(0, 150, 50, 199, {report("NOPOINTS")});
    no_points.points.clear();
    no_points.point_count = 4;
    draft.events = {hotspot(10, 10, 100, 100, {report("FIRST")}),
                    hotspot(50, 50, 150, 90, {report("SECOND")}),
                    timer,
                    key,
                    outside_box,
                    no_points};
    put_shot("ROOM", draft);
    go("ROOM");
    struct Case {
        int32_t x;
        int32_t y;
        const char* taken;  // nullptr: nothing
    };
    const Case cases[] = {
        {20, 20, "FIRST"},   {60, 60, "FIRST"},   {120, 60, "SECOND"}, {100, 60, "SECOND"},
        {210, 110, "TIMER"}, {210, 160, "KEY"},   {110, 120, "BOX"},   {130, 120, nullptr},
        {20, 160, nullptr},  {300, 190, nullptr}, {-1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // Taking a report avenue writes one line, so an empty capture means nothing was taken.
        CaptureStderr();
        engine_button_a(c.x, c.y);
        EXPECT_EQ(GetCapturedStderr(), c.taken ? reported(c.taken) : "");
    }
}

// Kinds from EVENT_BUTTON_B to EVENT_KEY_ENTER are consecutive and each gets one event named after
// its kind, so the line written shows which was taken; engine_key takes a code equal to the event
// kind, and button B's event reports K1.
TEST_F(EngineInput, ButtonBAndKeysTakeTheFirstEventOfTheirKind) {
    DraftShot draft = plain_shot();
    // A hotspot placed before the button events, which button B must pass over.
    draft.events.push_back(hotspot(0, 0, 50, 50, {report("HOTSPOT")}));
    for (int kind = EVENT_BUTTON_B; kind <= EVENT_KEY_ENTER; ++kind)
        draft.events.push_back(key_event(kind, {report("K" + std::to_string(kind))}));
    // Second events of kinds already present, which must never be taken while the first exists.
    draft.events.push_back(key_event(EVENT_BUTTON_B, {report("LATER")}));
    draft.events.push_back(key_event(EVENT_KEY_1 + 2, {report("LATER")}));
    put_shot("ROOM", draft);
    go("ROOM");
    CaptureStderr();
    engine_button_b();
    EXPECT_EQ(GetCapturedStderr(), reported("K1"));
    for (int code = EVENT_KEY_0; code <= EVENT_KEY_ENTER; ++code) {
        SCOPED_TRACE(code);
        CaptureStderr();
        engine_key(code);
        EXPECT_EQ(GetCapturedStderr(), reported("K" + std::to_string(code)));
    }
    CaptureStderr();
    // A code outside the key range and the timer kind both take nothing.
    engine_key(40);
    engine_key(EVENT_TIMER);
    EXPECT_EQ(GetCapturedStderr(), "");
}

// Input never falls back to the first avenue, unlike a timer.
TEST_F(EngineInput, NoAvenueChosenDoesNothing) {
    // A zero-weight avenue leaves a weight sum of 0 and an empty list offers none, so neither
    // input logs or moves the seed.
    DraftShot draft = plain_shot();
    DraftAvenue zero = report("ZERO");
    zero.weight = 0;
    draft.events = {key_event(EVENT_BUTTON_B, {zero}), key_event(EVENT_KEY_ENTER, {})};
    put_shot("ROOM", draft);
    go("ROOM");
    CaptureStderr();
    engine_button_b();
    engine_key(EVENT_KEY_ENTER);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(engine.choice_seed, ENGINE_CHOICE_SEED_START);
}

// engine_input_blocked holds with no current shot, during the fade that starts when a shot with
// fade 1 is entered, and once quit is requested; in each, all three inputs are dropped before any
// draw, so the seed stays at 5.
TEST_F(EngineInput, BlockedInputIsIgnored) {
    DraftShot draft = plain_shot();
    draft.events = {hotspot(0, 0, 100, 100, {report("A")}),
                    key_event(EVENT_BUTTON_B, {report("B")}),
                    key_event(EVENT_KEY_1, {report("KEY")})};
    put_shot("ROOM", draft);
    DraftShot faded = draft;
    faded.graphics.fade = 1;
    put_shot("FADED", faded);
    struct Case {
        const char* what;
        const char* shot;  // nullptr: none
        bool quit;
    };
    for (const Case& c : {Case{"no shot", nullptr, false}, Case{"fading", "FADED", false},
                          Case{"after the end", "ROOM", true}}) {
        SCOPED_TRACE(c.what);
        // clear_all also reindexes the directory, so ROOM and FADED stay loadable in every case.
        clear_all();
        engine.choice_seed = 5;
        if (c.shot) go(c.shot);
        engine.quit_requested = c.quit;
        EXPECT_TRUE(engine_input_blocked());
        CaptureStderr();
        engine_button_a(50, 50);
        engine_button_b();
        engine_key(EVENT_KEY_1);
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(engine.choice_seed, 5);
    }
    clear_all();
    go("ROOM");
    EXPECT_FALSE(engine_input_blocked());
}

// Avenues that end play, report, or lead nowhere; CD audio stops for every action but none.
TEST_F(EngineInput, TakeAvenueActions) {
    put_shot("ROOM", plain_shot());
    struct Case {
        int action;
        const char* log;
        bool quits;
        bool cd_stops;
    };
    // ACTION_RETURN on an empty stack, ACTION_RESET like ACTION_QUIT, and the unnamed actions 6
    // and -1 all stop CD audio; only ACTION_NONE leaves it playing, and no case changes the shot.
    const Case cases[] = {
        {ACTION_NONE, "", false, false},
        {ACTION_EXTERNAL, "avenue: external program 'EDITOR.EXE' not supported\n", false, true},
        {ACTION_RETURN, "", false, true},  // empty stack
        {ACTION_QUIT, "", true, true},
        {ACTION_RESET, "", true, true},
        {6, "", false, true},
        {-1, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        clear_all();
        go("ROOM");
        // The CD is marked available and its channel given an endless segment, so a stop shows as
        // the channel going idle.
        cd_audio.cd_available = true;
        keep_busy(MIXER_CD);
        Avenue avenue;
        avenue.action = c.action;
        text_copy(avenue.target, "EDITOR.EXE");
        CaptureStderr();
        take_avenue(&avenue);
        EXPECT_EQ(GetCapturedStderr(), c.log);
        EXPECT_EQ(engine.quit_requested, c.quits);
        EXPECT_EQ(playing(MIXER_CD), !c.cd_stops);
        EXPECT_EQ(current_name(), "ROOM");
    }
    // No avenue: nothing is logged, stopped or requested.
    clear_all();
    go("ROOM");
    cd_audio.cd_available = true;
    keep_busy(MIXER_CD);
    CaptureStderr();
    take_avenue(nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(engine.quit_requested);
    EXPECT_TRUE(playing(MIXER_CD));
    EXPECT_EQ(current_name(), "ROOM");
}

// An avenue whose action is ACTION_NONE still starts its audio cue: the AUDIO_STOP cue silences
// the busy sound channel.
TEST_F(EngineInput, AvenueCuesStart) {
    put_shot("ROOM", plain_shot());
    go("ROOM");
    keep_busy(MIXER_SOUND);
    Avenue avenue;
    avenue.action = ACTION_NONE;
    avenue.audio_cue = std::make_unique<AudioCue>();
    avenue.audio_cue->kind = AUDIO_STOP;
    take_avenue(&avenue);
    EXPECT_FALSE(playing(MIXER_SOUND));
}

// A switch to a shot that cannot be loaded logs the name and keeps the current shot.
TEST_F(EngineInput, ShotAvenueSwitches) {
    DraftShot room = plain_shot();
    room.events = {key_event(EVENT_KEY_1, {go_to("HALL")}),
                   key_event(EVENT_KEY_1 + 1, {go_to("MISSING")})};
    put_shot("ROOM", room);
    put_shot("HALL", plain_shot());
    go("ROOM");
    CaptureStderr();
    engine_key(EVENT_KEY_1 + 1);
    EXPECT_EQ(GetCapturedStderr(), "shot: cannot load 'MISSING'\n");
    EXPECT_EQ(current_name(), "ROOM");
    engine_key(EVENT_KEY_1);
    EXPECT_EQ(current_name(), "HALL");
}

// Remembered shots: the return stack survives switches and holds 51 names.
TEST_F(EngineInput, ReturnStack) {
    DraftShot room = plain_shot();
    // Remember and return in one avenue: ROOM is pushed, then popped at once and loaded again.
    room.events = {key_event(EVENT_KEY_1, {avenue_doing(ACTION_RETURN, AVENUE_REMEMBER)}),
                   key_event(EVENT_KEY_1 + 1, {[] {
                                 DraftAvenue a = go_to("HALL");
                                 a.flags = AVENUE_REMEMBER;
                                 return a;
                             }()})};
    put_shot("ROOM", room);
    DraftShot hall = plain_shot();
    hall.events = {key_event(EVENT_KEY_1, {avenue_doing(ACTION_RETURN)}),
                   key_event(EVENT_KEY_1 + 1, {go_to("CELLAR")})};
    put_shot("HALL", hall);
    put_shot("CELLAR", plain_shot());
    go("ROOM");
    // With trace_shots set, each load writes the shot's name and path.
    engine.trace_shots = true;

    // Remember and return at once: the current shot is loaded again.
    CaptureStderr();
    engine_key(EVENT_KEY_1);
    EXPECT_EQ(GetCapturedStderr(), "shot: ROOM  [" + dir / "ROOM" + "]\n");
    EXPECT_EQ(engine.return_depth, 0);

    // Remember, switch twice, return.
    engine_key(EVENT_KEY_1 + 1);
    EXPECT_EQ(current_name(), "HALL");
    EXPECT_EQ(engine.return_depth, 1);
    EXPECT_STREQ(engine.return_stack[0], "ROOM");
    engine_key(EVENT_KEY_1);
    EXPECT_EQ(current_name(), "ROOM");
    EXPECT_EQ(engine.return_depth, 0);
    engine_key(EVENT_KEY_1 + 1);
    engine_key(EVENT_KEY_1 + 1);  // HALL's key 2: CELLAR, not remembered
    EXPECT_EQ(current_name(), "CELLAR");
    // Only the remembered switch from ROOM pushed a name; HALL's plain switch to CELLAR did not.
    EXPECT_EQ(engine.return_depth, 1);

    // A popped name stays popped when its shot fails to load.
    text_copy(engine.return_stack[0], "GONE");
    go("HALL");
    CaptureStderr();
    engine_key(EVENT_KEY_1);
    EXPECT_EQ(GetCapturedStderr(), "shot: cannot load 'GONE'\n");
    // The pop stands although the load failed, and HALL stays current.
    EXPECT_EQ(engine.return_depth, 0);
    EXPECT_EQ(current_name(), "HALL");
}

// The stack holds 51 names: each of the first 51 presses pushes ROOM and reloads it. The 52nd
// finds the stack full and loads nothing, writes nothing and keeps the same Shot object, yet its
// AUDIO_STOP cue still silences the sound channel and the CD stops as for any action but none.
TEST_F(EngineInput, FiftySecondRememberOnlyStartsItsCues) {
    DraftShot room = plain_shot();
    DraftAvenue again = go_to("ROOM");
    again.flags = AVENUE_REMEMBER;
    again.audio = DraftAudio{"", AUDIO_STOP, 0};
    room.events = {key_event(EVENT_KEY_1, {again})};
    put_shot("ROOM", room);
    go("ROOM");
    engine.trace_shots = true;
    for (int i = 1; i <= 51; ++i) {
        CaptureStderr();
        engine_key(EVENT_KEY_1);
        ASSERT_EQ(GetCapturedStderr(), "shot: ROOM  [" + dir / "ROOM" + "]\n") << i;
        ASSERT_EQ(engine.return_depth, i);
    }
    cd_audio.cd_available = true;
    keep_busy(MIXER_CD);
    keep_busy(MIXER_SOUND);
    const Shot* before = engine.current_shot.get();
    CaptureStderr();
    engine_key(EVENT_KEY_1);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(engine.current_shot.get(), before);
    EXPECT_EQ(engine.return_depth, 51);
    EXPECT_FALSE(playing(MIXER_CD));
    EXPECT_FALSE(playing(MIXER_SOUND));
    for (const auto& name : engine.return_stack)
        EXPECT_STREQ(name, "ROOM");
}

}  // namespace
