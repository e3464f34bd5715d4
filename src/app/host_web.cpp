// The web page's side of the host (the web build compiles it instead of host.cpp), and the
// functions the page calls (web/page/page.js).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "app/host.h"
#include "app/startup.h"
#include "picture/compose.h"

namespace {

// What the page's test hook reads: the frame on the canvas, the clocks and the timing of
// frames.
struct WebHost {
    std::vector<uint32_t> shown;  // the last frame presented
    double first_frame_ms = -1;   // performance.now() at the first present
    double last_frame_ms = -1;    // and at the last
    uint32_t frames = 0;          // frames presented
    double wait_clock_ms = -1;    // the play clock when the loop last gave control back
    uint64_t wait_ticks = 0;      // SDL_GetTicks64 at that moment
    // The loop's timing, for the benchmarks: the longest turn from waking to waiting again,
    // and for every frame presented after the loop waited for a deadline (an animation's
    // step) how long after the deadline it woke and how long the browser's frame before that
    // had lasted.
    double woke_ms = -1;  // performance.now() when the loop last woke
    double turn_max_ms = 0;
    double step_late_ms = -1;  // the last wait's, until a frame is presented
    double step_gap_ms = 0;
    std::vector<double> steps;  // late, gap; late, gap; ...
};

constexpr size_t MAX_STEPS = 1 << 14;

WebHost web;

// SDL never sleeps by itself (SDL_Delay, SDL_WaitEvent, and after each frame it draws): the
// loop waits in host_wait. A sleep inside SDL would unwind the stack through its function
// pointers, which Asyncify leaves uninstrumented (cmake/web.cmake).
const bool sdl_never_sleeps = SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");

// Gives control back to the browser until its next animation frame and returns
// performance.now() then. The loop's whole call chain is suspended meanwhile (Asyncify); the
// page's events and the audio callback run.
// (No arrow functions in here: the preprocessor would split their "=>".)
EM_ASYNC_JS(double, next_animation_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
    return performance.now();
});

// Copies the per-user directory to the browser's storage (web/page/pre.js mounts it).
EM_JS(void, save_user_files, (), {
    if (Module.vornexSaveUserFiles) Module.vornexSaveUserFiles();
});

// Tells the page that main is done (web/page/page.js).
EM_JS(void, tell_page_ended, (int status), {
    if (Module.onGameEnd) Module.onGameEnd(status);
});

}  // namespace

bool host_wait(uint64_t now_ms, uint64_t due_ms) {
    const double start = emscripten_get_now();
    if (web.woke_ms >= 0) web.turn_max_ms = std::max(web.turn_max_ms, start - web.woke_ms);
    web.wait_clock_ms = static_cast<double>(now_ms);
    web.wait_ticks = SDL_GetTicks64();
    // The deadline in performance.now() time. Read after the play clock, it is never early.
    const double wait = due_ms > now_ms ? static_cast<double>(due_ms - now_ms) : 0;
    const double deadline = start + wait;
    // At least one animation frame, then as many as it takes until an event is queued or the
    // deadline has come: the frame composed next then shows at the first display frame after
    // the deadline.
    double previous = web.woke_ms >= 0 ? web.woke_ms : start;
    double gap = 0;
    bool event = false;
    do {
        const double frame = next_animation_frame();
        gap = frame - previous;
        previous = frame;
        event = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    } while (!event && previous < deadline);
    web.woke_ms = previous;
    web.step_late_ms = !event && wait > 0 ? previous - deadline : -1;
    web.step_gap_ms = gap;
    return true;
}

void host_presented(bool, const uint32_t* pixels, uint64_t) {
    web.last_frame_ms = emscripten_get_now();
    if (web.frames == 0) web.first_frame_ms = web.last_frame_ms;
    ++web.frames;
    web.shown.assign(pixels, pixels + FRAME_PIXELS);
    if (web.step_late_ms >= 0 && web.steps.size() < 2 * MAX_STEPS) {
        web.steps.push_back(web.step_late_ms);
        web.steps.push_back(web.step_gap_ms);
    }
    web.step_late_ms = -1;
}

void host_user_files_written() {
    save_user_files();
}

void host_ended(int status) {
    tell_page_ended(status);
}

extern "C" {

// Plays the game folder `path` (already in the file system) from its start shot, as a folder
// dropped on the window would be: the loop takes it at its next turn. False when the event
// queue refused it.
EMSCRIPTEN_KEEPALIVE int vornex_web_open_disc(const char* path) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path);
    if (!e.drop.file) return 0;
    if (SDL_PushEvent(&e) != 1) {
        SDL_free(e.drop.file);
        return 0;
    }
    return 1;
}

// The game directory in play.
EMSCRIPTEN_KEEPALIVE const char* vornex_web_data_dir() {
    return startup.data_dir;
}

// The frame last presented, FRAME_WIDTH × FRAME_HEIGHT pixels 0x00RRGGBB; null before the
// first one.
EMSCRIPTEN_KEEPALIVE const uint32_t* vornex_web_frame() {
    return web.shown.empty() ? nullptr : web.shown.data();
}

EMSCRIPTEN_KEEPALIVE uint32_t vornex_web_frames() {
    return web.frames;
}

// performance.now() when the first and the last frame were presented (-1 before the first).
EMSCRIPTEN_KEEPALIVE double vornex_web_first_frame_ms() {
    return web.first_frame_ms;
}

EMSCRIPTEN_KEEPALIVE double vornex_web_last_frame_ms() {
    return web.last_frame_ms;
}

// The steps recorded since vornex_web_reset_steps: their count, and a pointer to that many
// pairs of doubles (ms): how long after its deadline the loop woke, and how long the browser's
// animation frame before had lasted. Then the longest turn of the loop in that time (ms).
EMSCRIPTEN_KEEPALIVE uint32_t vornex_web_steps() {
    return static_cast<uint32_t>(web.steps.size() / 2);
}

EMSCRIPTEN_KEEPALIVE const double* vornex_web_step_data() {
    return web.steps.data();
}

EMSCRIPTEN_KEEPALIVE double vornex_web_turn_max_ms() {
    return web.turn_max_ms;
}

EMSCRIPTEN_KEEPALIVE void vornex_web_reset_steps() {
    web.steps.clear();
    web.turn_max_ms = 0;
}

// The play clock now, while the loop waits (-1 before its first wait).
EMSCRIPTEN_KEEPALIVE double vornex_web_clock() {
    if (web.wait_clock_ms < 0) return -1;
    return web.wait_clock_ms + static_cast<double>(SDL_GetTicks64() - web.wait_ticks);
}

}  // extern "C"
