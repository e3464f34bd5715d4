// Autoplay's choice of a point to click.
#include <cstdlib>

#include "engine/engine.h"

namespace {

constexpr int ATTEMPTS = 400;

// Draws a value from `low` to `high`; a range of one value draws nothing.
int32_t draw_between(int32_t low, int32_t high) {
    if (high <= low) return low;
    // Computed in 64 bits so a range spanning all of int32_t cannot overflow; both ends are
    // included.
    int64_t span = int64_t{high} - low + 1;
    return static_cast<int32_t>(low + std::rand() % span);
}

}  // namespace

bool autoplay_pick_point(int32_t* x, int32_t* y) {
    if (!engine.current_shot || engine.fade_phase != FADE_NONE) return false;
    const Shot& shot = *engine.current_shot;
    int count = 0;
    for (const ShotEvent& e : shot.events)
        if (e.point_count >= 2) ++count;
    if (count == 0) return false;

    // Each event with a polygon is equally likely, whatever its size.
    int k = std::rand() % count;
    const ShotEvent* candidate = nullptr;
    for (const ShotEvent& e : shot.events) {
        if (e.point_count < 2) continue;
        if (k-- == 0) {
            candidate = &e;
            break;
        }
    }
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        int32_t px = draw_between(candidate->left, candidate->right);
        int32_t py = draw_between(candidate->top, candidate->bottom);
        // A point in the box can still miss: it may lie outside the polygon, or inside an earlier
        // event that button A would take instead.
        if (hotspot_at(shot, px, py) == candidate) {
            *x = px;
            *y = py;
            return true;
        }
    }
    // After 400 misses in a row the search gives up, leaving x and y untouched.
    return false;
}
