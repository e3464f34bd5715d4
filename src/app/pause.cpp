/*
 * Keeps the pause reasons as bits and adds up paused wall time. Game time is wall time less all
 * pauses, and only the switch between no reasons and some reasons moves the timestamps.
 */
#include "app/pause.h"

bool pause_set(PauseClock* clock, uint32_t reason, bool on, uint64_t now) {
    const bool was = pause_active(*clock);
    clock->reasons = on ? clock->reasons | reason : clock->reasons & ~reason;
    const bool is = pause_active(*clock);
    if (!was && is) clock->paused_at = now;
    if (was && !is) clock->paused_total += now - clock->paused_at;
    return was != is;
}

uint64_t pause_game_time(const PauseClock& clock, uint64_t now) {
    const uint64_t end = pause_active(clock) ? clock.paused_at : now;
    return end - clock.paused_total;
}
