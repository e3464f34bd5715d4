// Pausing: why the game is paused, and the game clock, which stands still while it is.
#pragma once

#include <cstdint>

enum PauseReason : uint32_t {
    PAUSE_USER = 1,       // P or the Pause key
    PAUSE_FOCUS = 2,      // the window lost the keyboard focus
    PAUSE_MINIMISED = 4,  // the window was minimised or hidden
};

struct PauseClock {
    uint32_t reasons = 0;       // PauseReason bits; paused while any is set
    uint64_t paused_at = 0;     // wall time (ms since the loop began) the pause began
    uint64_t paused_total = 0;  // wall time spent in earlier pauses
};

inline bool pause_active(const PauseClock& clock) {
    return clock.reasons != 0;
}

// Sets (`on`) or clears a reason at wall time `now`. True when the game went from running to
// paused or back.
bool pause_set(PauseClock* clock, uint32_t reason, bool on, uint64_t now);

// The game's elapsed time at wall time `now`: wall time less every paused stretch, so that
// paused time never reaches the engine and nothing jumps on resume. Stands still while paused.
uint64_t pause_game_time(const PauseClock& clock, uint64_t now);
