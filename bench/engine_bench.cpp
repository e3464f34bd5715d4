// Shot engine: a whole shot switch from files in the page cache, and engine_tick with a full
// timer table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "author/shot.h"
#include "author/sound.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "engine/engine.h"
#include "sound/mixer.h"

namespace {

// A 320 × 200 picture of 5 planes: diagonal colour bands with a 40-pixel square at `offset`.
IndexedImage scene(int offset) {
    IndexedImage image(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            image.set(x, y, static_cast<uint8_t>(((x + y) / 16) % 30 + 1));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.set((offset * 3 + x) % 320, (offset + y) % 200, 31);
    return image;
}

std::vector<uint32_t> palette() {
    std::vector<uint32_t> colours(32);
    for (uint32_t i = 0; i < 32; ++i)
        colours[i] = i * 0x070503u;
    return colours;
}

// The game directory: shot ROOM with a 100-frame ANIM, three overlays, a sound effect, a
// dozen hotspots and four timers.
struct Game {
    TempDir dir{"vornex-bench-engine"};

    explicit Game(int fade) {
        AnimContent anim;
        anim.first.image = scene(0);
        anim.first.depth = 5;
        anim.first.palette = palette();
        for (int k = 1; k <= 100; ++k)
            anim.steps.push_back({scene(k), 4, {}});
        write_file(dir / "MOVIE", anim_file(anim));
        for (const char* name : {"O1", "O2", "O3"}) {
            IlbmContent overlay;
            overlay.image = IndexedImage(320, 200);
            for (int y = 150; y < 200; ++y)
                for (int x = 0; x < 320; ++x)
                    overlay.image.set(x, y, static_cast<uint8_t>(x % 31 + 1));
            overlay.depth = 5;
            overlay.palette = palette();
            write_file(dir / name, ilbm_file(overlay));
        }
        write_file(dir / "SFX", plain_sample_file(11025, 11, Bytes(11025, 0x20)));
        DraftShot shot;
        shot.graphics = {"MOVIE", {"O1", "O2", "O3"}, fade, 0, -1, 12};
        shot.audio = DraftAudio{"SFX", 2, 1};
        for (int e = 0; e < 12; ++e)
            shot.events.push_back(
                hotspot(e * 20, e * 10, e * 20 + 60, e * 10 + 40, {go_to("ROOM"), go_to("HALL")}));
        for (int t = 0; t < 4; ++t)
            shot.events.push_back(timer_event(5 + t, 0, {go_to("HALL")}));
        write_file(dir / "ROOM", dtv3_shot(shot));
        file_index_clear();
        name_tables_clear();
        index_directory(dir.str().c_str(), "", 0);
        engine_reset();
    }
    ~Game() {
        engine_teardown();
        engine_reset();
        mixer_stop(MIXER_SOUND);
        file_index_clear();
    }
};

// One switch to ROOM per iteration (the previous ROOM's pictures are released in it). Arg 1:
// the shot fades, so the switch also composes the outgoing frame. Reports the median switch.
void BM_ShotSwitch(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    engine_go_to_shot("ROOM");  // warms the page cache
    const Picture* movie = engine.pictures[0].get();
    if (!movie || movie->frame_count != 100 || !engine.pictures[3] ||
        engine.current_shot->events.size() != 16) {
        state.SkipWithError("the game directory did not load");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int result = engine_go_to_shot("ROOM");
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1e3;
}
BENCHMARK(BM_ShotSwitch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A shot with 64 timers that are pending (arg 0: none due, so a tick scans them once) or all
// due at once (arg 1: 64 iterations of the work loop each take one, with an avenue that does
// nothing; the table is filled again for every tick).
void BM_EngineTick64Timers(benchmark::State& state) {
    const bool due = state.range(0) != 0;
    TempDir dir("vornex-bench-tick");
    IlbmContent still;
    still.image = IndexedImage(320, 200, 1);
    still.depth = 1;
    write_file(dir / "STILL", ilbm_file(still));
    DraftShot shot;
    shot.graphics.picture = "STILL";
    for (int t = 0; t < 64; ++t)
        shot.events.push_back(
            timer_event(due ? 0 : 1000, 0, {avenue_doing(ACTION_NONE), avenue_doing(ACTION_NONE)}));
    write_file(dir / "TIMED", dtv3_shot(shot));
    file_index_clear();
    name_tables_clear();
    index_directory(dir.str().c_str(), "", 0);
    engine_reset();
    engine.choice_seed = ENGINE_CHOICE_SEED_START;
    engine_go_to_shot("TIMED");
    if (engine.timer_count != 64) {
        state.SkipWithError("the shot did not load");
        return;
    }
    for (auto _ : state) {
        if (due) {
            engine.timer_count = 0;
            engine_start_animation();
        }
        engine_tick(5);
        benchmark::DoNotOptimize(engine.timer_count);
    }
    if (engine.timer_count != (due ? 0 : 64)) state.SkipWithError("timers fired unexpectedly");
    engine_teardown();
    engine_reset();
    file_index_clear();
}
BENCHMARK(BM_EngineTick64Timers)->Arg(0)->Arg(1);

}  // namespace
