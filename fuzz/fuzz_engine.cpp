// The input as the shot file ROOM (either variant) in a small game directory with one
// animation (PIC) and a second shot (HALL) that leads back to ROOM; the engine then plays it
// for a few hundred simulated ticks with clicks at points taken from the input, button B,
// keys and autoplay. The engine's state must stay consistent throughout.
#include <cstdlib>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "engine/engine.h"
#include "sound/cd.h"
#include "sound/mixer.h"
#include "targets.h"

namespace {

// 250 ticks of 25 ms each cover 6250 simulated milliseconds.
constexpr int ITERATIONS = 250;
constexpr uint64_t STEP_MS = 25;

// A 16 by 2 image filled with a single palette index.
IndexedImage flat(int value) {
    return IndexedImage(16, 2, static_cast<uint8_t>(value));
}

const TempDir& game_directory() {
    static TempDir* dir = [] {
        auto* d = new TempDir("vornex-fuzz-engine");
        AnimContent anim;
        anim.first.image = flat(0);
        anim.first.depth = 2;
        // The steps use images filled with 1, 2, 3, 0 and 1, and each fill value is also passed as
        // the step's uint32 field.
        for (int k : {1, 2, 3, 0, 1})
            anim.steps.push_back({flat(k), static_cast<uint32_t>(k), {}});
        write_file(*d / "PIC", anim_file(anim));
        DraftShot hall;
        hall.graphics.picture = "PIC";
        hall.graphics.fade = 1;
        DraftAvenue back = avenue_doing(ACTION_RETURN);
        // A hotspot over 0,0 to 319,199 and a timer both lead to ROOM, so play keeps returning to
        // the input shot. ROOM starts empty and is overwritten on every run.
        hall.events = {hotspot(0, 0, 319, 199, {go_to("ROOM"), back}),
                       timer_event(1, 0, {go_to("ROOM")})};
        write_file(*d / "HALL", dtv3_shot(hall));
        write_file(*d / "ROOM", {});
        return d;
    }();
    return *dir;
}

// The engine is consistent when its counts are in range, every pending timer points at a timer
// event inside the current shot's events, and the fade state agrees: with no fade, level 0,
// frame_counter at least 1 and no old pictures; during a fade, no timers and no pending step. A
// running animation needs picture 0, with anim_frame below its frame count.
bool consistent() {
    const EngineState& e = engine;
    if (e.timer_count < 0 || e.timer_count > ENGINE_MAX_TIMERS) return false;
    if (e.return_depth < 0 || e.return_depth > ENGINE_RETURN_STACK_SIZE) return false;
    if (e.choice_seed < -10000 || e.choice_seed > 10000) return false;
    // Timers point into the current shot's events, so with no shot there can be none.
    if (!e.current_shot) return e.timer_count == 0;
    const std::vector<ShotEvent>& events = e.current_shot->events;
    for (int i = 0; i < e.timer_count; ++i) {
        const ShotEvent* event = e.timers[i].event;
        if (events.empty() || event < &events.front() || event > &events.back()) return false;
        if (event->kind != EVENT_TIMER) return false;
    }
    if (e.fade_phase == FADE_NONE) {
        if (e.fade_level != 0 || e.frame_counter < 1) return false;
        for (const PicturePtr& old : e.old_pictures)
            if (old) return false;
    } else if (e.timer_count != 0 || e.step_pending) {
        return false;
    }
    if (e.anim_running) {
        const Picture* picture = e.pictures[0].get();
        if (!picture || e.anim_frame < 0 || e.anim_frame >= picture->frame_count) return false;
    }
    return true;
}

}  // namespace

int fuzz_engine(const uint8_t* data, size_t size) {
    const TempDir& dir = game_directory();
    const std::string room = dir / "ROOM";
    write_file(room, Bytes(data, data + size));
    name_tables_clear();
    const char* found = resolve_game_file("ROOM");
    // The directory is indexed again only when ROOM does not resolve to this path, which avoids
    // rescanning it for every input.
    if (!found || room != found) index_directory(dir.str().c_str(), "", 0);
    cd_audio.cd_available = false;

    engine.trace_shots = false;
    // The low bit of the last input byte picks no_fade, so both the fading and non-fading paths
    // get inputs.
    engine.no_fade = size > 0 && (data[size - 1] & 1) != 0;
    engine_reset();
    engine.choice_seed = ENGINE_CHOICE_SEED_START;
    std::srand(static_cast<unsigned>(size));
    if (engine_go_to_shot("ROOM") == 0) {
        // size * 31 % 10001 stays within 0..10000, inside the bound consistent checks; e.g. size
        // 400 gives 12400 % 10001 = 2399.
        engine.choice_seed = static_cast<int16_t>(size * 31 % 10001);
        for (int i = 0; i < ITERATIONS && !engine.quit_requested; ++i) {
            engine_tick(static_cast<uint64_t>(i) * STEP_MS);
            if (!consistent()) __builtin_trap();
            if (size == 0) continue;
            // Each tick reads three bytes, wrapping modulo size; e.g. with size 5, tick 2 reads
            // bytes 1, 2 and 3.
            const uint8_t a = data[(3 * static_cast<size_t>(i)) % size];
            const uint8_t b = data[(3 * static_cast<size_t>(i) + 1) % size];
            const uint8_t c = data[(3 * static_cast<size_t>(i) + 2) % size];
            // a spreads over -8..326 and b over -8..207, a little past HALL's 0..319 by 0..199
            // hotspot, so clicks near and beyond the edges are tried; a = 255 gives 255 * 336 /
            // 256 - 8 = 326.
            int32_t x = a * 336 / 256 - 8;
            int32_t y = b * 216 / 256 - 8;
            // c % 8 chooses the action: 0 to 2 click (three in eight), 3 button B, 4 a key, 5 an
            // autoplay click, and 6 and 7 nothing.
            switch (c % 8) {
                case 0:
                case 1:
                case 2:
                    engine_button_a(x, y);
                    break;
                case 3:
                    engine_button_b();
                    break;
                case 4:
                    // c / 8 % 12 picks one of twelve keys counted from EVENT_KEY_0.
                    engine_key(EVENT_KEY_0 + c / 8 % 12);
                    break;
                case 5:
                    if (autoplay_pick_point(&x, &y)) engine_button_a(x, y);
                    break;
                default:
                    break;
            }
            if (!consistent()) __builtin_trap();
        }
    }
    // Teardown, reset and stopping every mixer channel leave the global engine and mixer empty, so
    // nothing carries over to the next input.
    engine_teardown();
    engine_reset();
    for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
        mixer_stop(id);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_engine)
