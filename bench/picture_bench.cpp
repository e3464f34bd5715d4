// Picture decoding and frame composition. The compose figures are read against the
// 512,000-byte memcpy of the same run (one FrameBuffer's worth of bytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "author/files.h"
#include "author/ilbm.h"
#include "engine/engine.h"
#include "engine/frame.h"
#include "picture/compose.h"
#include "picture/picture.h"

namespace {

std::vector<uint32_t> bench_palette(std::mt19937& rng) {
    std::vector<uint32_t> pal(256);
    for (uint32_t& c : pal)
        c = rng() & 0xFFFFFF;
    return pal;
}

// A picture-like image: smooth bands with detail, every index in use.
IndexedImage scene(int w, int h, std::mt19937& rng) {
    IndexedImage img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int v = (x / 3 + y / 2 + ((x * y) >> 7)) & 0xFF;
            if (rng() % 8 == 0) v = static_cast<int>(rng() & 0xFF);
            img.set(x, y, static_cast<uint8_t>(v));
        }
    }
    return img;
}

// An overlay: opaque discs on a transparent (index 0) ground.
IndexedImage overlay(int w, int h, int discs, std::mt19937& rng) {
    IndexedImage img(w, h, 0);
    for (int d = 0; d < discs; ++d) {
        int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h);
        int r = 10 + static_cast<int>(rng() % 30);
        for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
            for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) {
                    img.set(x, y, static_cast<uint8_t>(1 + (x + y) % 255));
                }
            }
        }
    }
    return img;
}

PicturePtr load(const Bytes& file) {
    return picture_load_bytes(file.data(), file.size());
}

PicturePtr ilbm_picture(const IndexedImage& img, std::mt19937& rng) {
    IlbmContent content;
    content.image = img;
    content.depth = 8;
    content.palette = bench_palette(rng);
    return load(ilbm_file(content));
}

// Main picture: an ANIM of two 320 × 200 frames, so that a flip shows different pixels.
// Overlays: three full-size 320 × 200 pictures, about half of each transparent.
void set_up_scene() {
    std::mt19937 rng(1);
    engine_reset();
    engine.current_shot = std::make_unique<Shot>();
    AnimContent anim;
    anim.first.image = scene(320, 200, rng);
    anim.first.palette = bench_palette(rng);
    IndexedImage second = anim.first.image;
    for (uint8_t& v : second.pixels)
        v = static_cast<uint8_t>(v + 1);
    anim.steps.push_back({second, 1, std::nullopt});
    engine.pictures[0] = load(anim_file(anim));
    picture_rewind(engine.pictures[0].get());
    picture_apply_frame(engine.pictures[0].get(), 0);
    for (int i = 1; i < 4; ++i)
        engine.pictures[i] = ilbm_picture(overlay(320, 200, 25, rng), rng);
}

void BM_Memcpy512000(benchmark::State& state) {
    std::vector<uint8_t> from(512000, 7), to(512000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 512000);
}
BENCHMARK(BM_Memcpy512000);

// Times `op` against a 512,000-byte memcpy in alternating blocks of runs and reports the
// fastest run of each and their ratio ("vs_memcpy"): on a machine shared with other work
// the fastest runs are the ones left undisturbed. The benchmark's own time is `op`'s mean.
template <class Op>
void run_against_memcpy(benchmark::State& state, Op op) {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> from(512000, 7), to(512000);
    double best_op = 1e30, best_copy = 1e30;
    constexpr int BLOCK = 16;
    for (auto _ : state) {
        for (int i = 0; i < BLOCK; ++i) {
            auto t0 = Clock::now();
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::ClobberMemory();
            best_copy =
                std::min(best_copy, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        double total = 0;
        for (int i = 0; i < BLOCK; ++i) {
            auto t0 = Clock::now();
            op();
            benchmark::ClobberMemory();
            double t = std::chrono::duration<double>(Clock::now() - t0).count();
            total += t;
            best_op = std::min(best_op, t);
        }
        state.SetIterationTime(total / BLOCK);
    }
    state.counters["best_ns"] = best_op * 1e9;
    state.counters["memcpy_best_ns"] = best_copy * 1e9;
    state.counters["vs_memcpy"] = best_op / best_copy;
}

// Steady state: nothing changed since the last frame; main picture, three overlays, pointer.
// Budget: 2 × memcpy.
void BM_ComposeSteady(benchmark::State& state) {
    set_up_scene();
    auto frame = std::make_unique<FrameBuffer>();
    frame_compose(frame.get(), 150, 90);
    run_against_memcpy(state, [&] { frame_compose(frame.get(), 150, 90); });
    engine_reset();
}
BENCHMARK(BM_ComposeSteady)->UseManualTime();

// An animation step was shown: the main picture's other plane set is converted to colour
// indices and the frame composed. Budget: 4 × memcpy.
void BM_ComposeAfterFlip(benchmark::State& state) {
    set_up_scene();
    auto frame = std::make_unique<FrameBuffer>();
    frame_compose(frame.get(), 150, 90);
    run_against_memcpy(state, [&] {
        picture_flip(engine.pictures[0].get());
        frame_compose(frame.get(), 150, 90);
    });
    engine_reset();
}
BENCHMARK(BM_ComposeAfterFlip)->UseManualTime();

// The same without overlays: every pixel of the main picture takes its colour anew.
void BM_ComposeAfterFlipMainOnly(benchmark::State& state) {
    set_up_scene();
    for (int i = 1; i < 4; ++i)
        engine.pictures[i].reset();
    auto frame = std::make_unique<FrameBuffer>();
    frame_compose(frame.get(), 150, 90);
    run_against_memcpy(state, [&] {
        picture_flip(engine.pictures[0].get());
        frame_compose(frame.get(), 150, 90);
    });
    engine_reset();
}
BENCHMARK(BM_ComposeAfterFlipMainOnly)->UseManualTime();

// A frame in the middle of a fade-in: the same layers darkened by 6 levels. Budget:
// 2.5 × memcpy.
void BM_ComposeFade6(benchmark::State& state) {
    set_up_scene();
    engine.fade_phase = FADE_IN;
    engine.fade_level = 6;
    auto frame = std::make_unique<FrameBuffer>();
    frame_compose(frame.get(), 150, 90);
    run_against_memcpy(state, [&] { frame_compose(frame.get(), 150, 90); });
    engine_reset();
}
BENCHMARK(BM_ComposeFade6)->UseManualTime();

// One animation step of a 320 × 200 × 8 ANIM whose deltas change 10 % of the pixels
// (blocks of changed pixels): flip, then decode the next delta into the back set.
void BM_AnimDeltaStep(benchmark::State& state) {
    std::mt19937 rng(2);
    AnimContent anim;
    anim.first.image = scene(320, 200, rng);
    anim.first.palette = bench_palette(rng);
    IndexedImage img = anim.first.image;
    for (int step = 0; step < 8; ++step) {
        // 6400 pixels: eight 40 × 20 blocks in new places.
        for (int b = 0; b < 8; ++b) {
            int x0 = static_cast<int>(rng() % 280), y0 = static_cast<int>(rng() % 180);
            for (int y = y0; y < y0 + 20; ++y) {
                for (int x = x0; x < x0 + 40; ++x)
                    img.set(x, y, static_cast<uint8_t>(rng()));
            }
        }
        anim.steps.push_back({img, 1, std::nullopt});
    }
    PicturePtr pic = load(anim_file(anim));
    picture_rewind(pic.get());
    int n = 0;
    size_t delta_bytes = 0;
    for (const AnimFrame& f : pic->frames)
        delta_bytes += f.delta_length;
    for (auto _ : state) {
        picture_flip(pic.get());
        picture_apply_frame(pic.get(), n);
        n = (n + 1) % pic->frame_count;
        benchmark::ClobberMemory();
    }
    state.counters["delta_bytes"] = static_cast<double>(delta_bytes) / pic->frame_count;
}
BENCHMARK(BM_AnimDeltaStep);

// Loading a 320 × 200 × 8 ByteRun1 ILBM file (from the page cache).
void BM_IlbmLoad(benchmark::State& state) {
    std::mt19937 rng(3);
    IlbmContent content;
    content.image = scene(320, 200, rng);
    content.palette = bench_palette(rng);
    TempDir dir("vornex-bench");
    std::string path = dir / "scene.iff";
    write_file(path, ilbm_file(content));
    for (auto _ : state) {
        PicturePtr pic = picture_load(path.c_str());
        benchmark::DoNotOptimize(pic.get());
    }
}
BENCHMARK(BM_IlbmLoad);

// Planar-to-chunky conversion of a 320 × 200 × 8 picture alone.
void BM_PlanarToChunky(benchmark::State& state) {
    std::mt19937 rng(4);
    PicturePtr pic = ilbm_picture(scene(320, 200, rng), rng);
    for (auto _ : state) {
        pic->pixels_valid = false;
        picture_update_pixels(pic.get());
        benchmark::DoNotOptimize(pic->pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_PlanarToChunky);

}  // namespace
