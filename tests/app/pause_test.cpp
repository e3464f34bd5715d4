#include "app/pause.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sequence of pause changes and clock readings: the game clock must never include a paused
// stretch, stand still while paused and go on from where it stopped.
TEST(PauseClock, PausedTimeNeverReachesTheGameClock) {
    struct Step {
        uint64_t now;
        uint32_t reason;  // 0: only read the clock
        bool on;
        bool changed;   // whether the game went from running to paused or back
        uint64_t game;  // the game clock after the step
    };
    const std::vector<Step> steps = {
        {0, 0, false, false, 0},
        {1000, 0, false, false, 1000},
        {1500, PAUSE_USER, true, true, 1500},
        {4000, 0, false, false, 1500},
        {4500, PAUSE_FOCUS, true, false, 1500},  // a second reason
        {5000, PAUSE_USER, false, false, 1500},  // one reason left: still paused
        {6000, PAUSE_FOCUS, false, true, 1500},  // resumed
        {6001, 0, false, false, 1501},
        {7000, PAUSE_FOCUS, false, false, 2500},  // clearing a reason not set
        {7000, PAUSE_MINIMISED, true, true, 2500},
        {7000, PAUSE_MINIMISED, false, true, 2500},  // a pause of no length
        {9000, 0, false, false, 4500},
    };
    PauseClock clock;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        if (s.reason) {
            EXPECT_EQ(pause_set(&clock, s.reason, s.on, s.now), s.changed);
        }
        EXPECT_EQ(pause_game_time(clock, s.now), s.game);
    }
}

}  // namespace
