/*
 * Moves the pointer from one hotspot of the engine's current shot to the next or previous one.
 * hotspot_aid_move takes every event with at least two points as a hotspot, finds the one under
 * the pointer and steps around that list cyclically. For each candidate, hotspot_point searches
 * the box clipped to 320×200 for the pixel nearest the centre that hotspot_at maps to that event.
 */
#include "app/hotspot_aid.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"

namespace {

// The point of `event` that button A takes, nearest the centre of its box and on the screen.
bool hotspot_point(const Shot& shot, const ShotEvent& event, int32_t* x, int32_t* y) {
    const int32_t left = std::max(event.left, 0), right = std::min(event.right, 319);
    const int32_t top = std::max(event.top, 0), bottom = std::min(event.bottom, 199);
    if (left > right || top > bottom) return false;
    // The centre comes from the unclipped box; 64-bit math keeps the sums from overflowing.
    const int64_t cx = (int64_t{event.left} + event.right) / 2;
    const int64_t cy = (int64_t{event.top} + event.bottom) / 2;
    bool found = false;
    int64_t best = 0;
    for (int32_t py = top; py <= bottom; ++py) {
        for (int32_t px = left; px <= right; ++px) {
            const int64_t d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            // Pixels no nearer are skipped before the costlier hit test; on a tie the first pixel
            // in row order stays.
            if (found && d >= best) continue;
            // An overlapping hotspot may take a pixel inside this box; such pixels do not count.
            if (hotspot_at(shot, px, py) != &event) continue;
            found = true;
            best = d;
            *x = px;
            *y = py;
        }
    }
    return found;
}

}  // namespace

bool hotspot_aid_move(int step, int32_t* x, int32_t* y) {
    if (!engine.current_shot || engine.fade_phase != FADE_NONE) return false;
    const Shot& shot = *engine.current_shot;
    std::vector<const ShotEvent*> hotspots;
    for (const ShotEvent& e : shot.events)
        if (e.point_count >= 2) hotspots.push_back(&e);
    const int n = static_cast<int>(hotspots.size());
    if (n == 0) return false;
    const ShotEvent* under = hotspot_at(shot, *x, *y);
    int at =
        static_cast<int>(std::find(hotspots.begin(), hotspots.end(), under) - hotspots.begin());
    // Off every hotspot, -1 makes step 1 start at index 0, and n makes step -1 start at n-1.
    if (at == n) at = step > 0 ? -1 : n;
    for (int k = 1; k <= n; ++k) {
        // Wraps negative values: at 0, step -1, k 1, n 3 gives (-1 % 3 + 3) % 3 = 2.
        const int i = ((at + step * k) % n + n) % n;
        int32_t px = 0, py = 0;
        if (hotspot_point(shot, *hotspots[static_cast<size_t>(i)], &px, &py)) {
            *x = px;
            *y = py;
            return true;
        }
    }
    return false;
}
