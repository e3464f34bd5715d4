// Parsing speed of both shot-file variants, from bytes in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "author/shot.h"
#include "shot/shot.h"

namespace {

// A busy DTV3 shot: `events` hotspots of 16 points with 4 avenues each, every avenue with a
// frame mask and both cues.
Bytes busy_dtv3(int events) {
    DraftShot draft;
    // The fields are the main picture, three overlays and four numbers passed through as given.
    draft.graphics = {"ROOM.ANM", {"A.PIC", "B.PIC", "C.PIC"}, 1, 0, -1, 12};
    draft.audio = DraftAudio{"RAIN.VOC", 2, 0};
    draft.cd = DraftCd{3, 3, 0, 1, 0, 2, 0, 0};
    for (int e = 0; e < events; ++e) {
        DraftEvent event = hotspot(e, e, e + 20, e + 20, {});
        // This adds 12 more points, p from 4 to 15, each shifted by the event index.
        for (int p = 4; p < 16; ++p)
            event.points.push_back({e + p, e});
        for (int a = 0; a < 4; ++a) {
            // Target names are unique per avenue: event 2, avenue 3 gives "SHOT11".
            DraftAvenue avenue = go_to("SHOT" + std::to_string(e * 4 + a), a + 1);
            avenue.frame_mask = Bytes(8, 0xAA);
            avenue.audio = DraftAudio{"CLICK.VOC", 2, 1};
            avenue.cd = DraftCd{4, 1};
            event.avenues.push_back(avenue);
        }
        draft.events.push_back(event);
    }
    // With 64 events this gives 256 avenues, each carrying a frame mask and both cues.
    return dtv3_shot(draft);
}

void BM_ReadDtv3Shot(benchmark::State& state) {
    // The file is built before the loop, so only parsing is timed.
    const Bytes file = busy_dtv3(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ShotPtr shot = read_dtv3_shot(file.data(), file.size());
        benchmark::DoNotOptimize(shot.get());
    }
    // Bytes per second make the 4-event and 64-event runs comparable despite their different file
    // sizes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadDtv3Shot)->Arg(4)->Arg(64);

void BM_ReadVer2Shot(benchmark::State& state) {
    Ver2Draft draft;
    draft.header.picture = "HALL.ANM";
    draft.header.sound = "DRIP.VOC";
    draft.header.timer_avenue = "^GARDEN";
    draft.header.timer_seconds = 3;
    // Fields not named keep their default values.
    draft.cd = Ver2Cd{.track = 2, .start_minute = 1, .end_minute = 2};
    draft.back = {"^Return", "HALL"};
    draft.animation = Ver2Animation{0, 2};
    // This is a single small file with header, CD, back and animation parts, and no hotspot list.
    const Bytes file = ver2_shot(draft);
    for (auto _ : state) {
        ShotPtr shot = read_ver2_shot(file.data(), file.size());
        benchmark::DoNotOptimize(shot.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadVer2Shot);

}  // namespace
