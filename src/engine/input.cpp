// Buttons, keys, hotspots, the weighted avenue choice and taking an avenue.
#include <algorithm>

#include "base/runtime.h"
#include "engine/engine.h"
#include "sound/cd.h"
#include "sound/cues.h"
#include "sound/mixer.h"

namespace {

// Whether an edge from (x0, y0) to (x1, y1) crosses the ray from (x, y) toward smaller x.
// Both ends of the edge count.
bool edge_crosses(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x, int32_t y) {
    // A zero-length edge crosses nothing, and a horizontal edge counts only when the point lies on
    // it, so points on a flat border read as crossings.
    if (x0 == x1 && y0 == y1) return false;
    if (y0 == y1) return y == y0 && x >= std::min(x0, x1) && x <= std::max(x0, x1);
    if (y < std::min(y0, y1) || y > std::max(y0, y1)) return false;
    // Wide enough for coordinates anywhere in the 16-bit range.
    int64_t crossing = x0;
    // Interpolates the edge's x at height y, truncating toward zero. Example: edge (0,0)-(10,10)
    // at y=5 gives 5, so a point at x=5 counts.
    if (x0 != x1) crossing += int64_t{y - y0} * (x1 - x0) / (y1 - y0);
    return crossing <= x;
}

bool avenue_enabled(const Avenue& avenue, int32_t frame_counter) {
    if (!avenue.frame_mask) return true;
    // frame_counter is 1-based: frame 1 tests bit 0x80 of byte 0, frame 9 bit 0x80 of byte 1.
    // Frame 0 wraps to a huge bit index, and any byte past the mask's end leaves the avenue
    // enabled.
    uint32_t bit = static_cast<uint32_t>(frame_counter) - 1u;
    uint32_t byte = bit / 8;
    if (byte >= avenue.frame_mask->size()) return true;
    return ((*avenue.frame_mask)[byte] & (0x80u >> (bit % 8))) != 0;
}

int32_t wrap_add(int32_t a, int32_t b) {
    // Unsigned addition makes an overflowing weight sum wrap instead of being undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Advances the avenue-choice generator and returns its new value, -10000..10000.
int32_t next_choice() {
    // Example: seed 0 gives 19, then 13*19+19=266. The product is cut to 16 bits before the
    // remainder, so a large seed can give a negative step and a negative result.
    int16_t step = static_cast<int16_t>(13 * int32_t{engine.choice_seed} + 19);
    engine.choice_seed = static_cast<int16_t>(step % 10001);
    return engine.choice_seed;
}

// Takes an avenue of the first event that `matches`.
template <typename Match>
void trigger_first(Match matches) {
    if (engine_input_blocked()) return;
    // Only the first matching event in list order is used; if its choice yields no avenue, later
    // events are not tried.
    for (const ShotEvent& event : engine.current_shot->events) {
        if (!matches(event)) continue;
        take_avenue(choose_avenue(event.avenues));
        return;
    }
}

}  // namespace

bool engine_input_blocked() {
    return !engine.current_shot || engine.fade_phase != FADE_NONE || engine.quit_requested;
}

void engine_button_a(int32_t x, int32_t y) {
    if (engine_input_blocked()) return;
    if (const ShotEvent* event = hotspot_at(*engine.current_shot, x, y))
        take_avenue(choose_avenue(event->avenues));
}

const ShotEvent* hotspot_at(const Shot& shot, int32_t x, int32_t y) {
    for (const ShotEvent& e : shot.events)
        if (e.left <= x && x <= e.right && e.top <= y && y <= e.bottom && hotspot_contains(e, x, y))
            return &e;
    return nullptr;
}

void engine_button_b() {
    trigger_first([](const ShotEvent& e) { return e.kind == EVENT_BUTTON_B; });
}

void engine_key(int32_t code) {
    trigger_first([code](const ShotEvent& e) { return e.kind == code; });
}

bool hotspot_contains(const ShotEvent& event, int32_t x, int32_t y) {
    int32_t n = event.point_count;
    // Fewer than two points, or fewer stored points than point_count, contains nothing.
    if (n < 2 || event.points.size() < static_cast<size_t>(n)) return false;
    int crossings = 0;
    for (int32_t i = 0; i < n; ++i) {
        const HotspotPoint& a = event.points[static_cast<size_t>(i)];
        // The last point joins back to the first, closing the polygon.
        const HotspotPoint& b = event.points[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
        if (edge_crosses(a.x, a.y, b.x, b.y, x, y)) ++crossings;
    }
    // Even-odd rule: an odd number of crossings to the left means inside.
    return crossings % 2 == 1;
}

const Avenue* choose_avenue(const std::vector<Avenue>& avenues) {
    const int32_t frame = engine.frame_counter;
    int32_t sum = 0;
    for (const Avenue& avenue : avenues)
        if (avenue_enabled(avenue, frame)) sum = wrap_add(sum, avenue.weight);
    // No enabled avenue, or enabled weights whose wrapped sum is zero, chooses nothing.
    if (sum == 0) return nullptr;
    // The first enabled avenue whose running weight exceeds r wins. Example: weights 1 and 3 with
    // r=2 give totals 1 then 4, so the second. A negative r, possible since the generator can go
    // negative, is exceeded by the first non-negative total.
    int32_t r = next_choice() % sum;
    int32_t total = 0;
    for (const Avenue& avenue : avenues) {
        if (!avenue_enabled(avenue, frame)) continue;
        total = wrap_add(total, avenue.weight);
        if (total > r) return &avenue;
    }
    return nullptr;
}

void take_avenue(const Avenue* avenue) {
    if (!avenue) return;
    // CD playback stops for any avenue with an action, before the avenue's own cues start.
    if (avenue->action != ACTION_NONE && cd_audio.cd_available) mixer_stop(MIXER_CD);
    audio_cue_start(avenue->audio_cue.get());
    cd_cue_start(avenue->cd_cue.get());

    if (avenue->flags & AVENUE_REMEMBER) {
        // A full return stack drops the avenue's action after its cues have already started.
        if (engine.return_depth >= ENGINE_RETURN_STACK_SIZE) return;
        text_copy(engine.return_stack[engine.return_depth],
                  engine.current_shot ? engine.current_shot->name : "");
        engine.return_depth += 1;
    }

    // A switch releases the current shot and with it this avenue: copy what is needed first.
    switch (avenue->action) {
        case ACTION_SHOT: {
            char target[FILE_NAME_SIZE];
            text_copy(target, avenue->target);
            engine_go_to_shot(target);
            break;
        }
        case ACTION_EXTERNAL:
            log_line("avenue: external program '%s' not supported", avenue->target);
            break;
        case ACTION_RETURN:
            if (engine.return_depth >= 1) {
                engine.return_depth -= 1;
                char name[SHOT_NAME_SIZE];
                text_copy(name, engine.return_stack[engine.return_depth]);
                engine_go_to_shot(name);
            }
            break;
        case ACTION_QUIT:
        // Reset is treated as quit: both only set the request flag.
        case ACTION_RESET:
            engine.quit_requested = true;
            break;
        default:
            break;
    }
}
