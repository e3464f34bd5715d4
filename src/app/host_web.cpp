// The web page's side of the host (the web build compiles it instead of host.cpp), and the
// functions the page calls (web/page/page.js).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstring>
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
    uint32_t frames = 0;          // frames presented
    double wait_clock_ms = -1;    // the play clock when the loop last gave control back
    uint64_t wait_ticks = 0;      // SDL_GetTicks64 at that moment
    // How late frames come after the deadline the loop waited for (an animation's next step),
    // for the benchmarks.
    double step_due_ms = -1;  // the deadline that ended the last wait, until a frame shows it
    uint32_t steps = 0;       // frames presented after waiting for a deadline
    double step_late_max_ms = 0;
};

WebHost web;

// Gives control back to the browser until its next animation frame. The loop's whole call
// chain is suspended meanwhile (Asyncify); the page's events and the audio callback run.
// (No arrow functions in here: the preprocessor would split their "=>".)
EM_ASYNC_JS(void, next_animation_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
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
    web.wait_clock_ms = static_cast<double>(now_ms);
    web.wait_ticks = SDL_GetTicks64();
    const uint64_t wait = due_ms > now_ms ? due_ms - now_ms : 0;
    // At least one animation frame, then as many as it takes until an event is queued or the
    // deadline has come.
    bool event = false;
    do {
        next_animation_frame();
        event = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    } while (!event && SDL_GetTicks64() - web.wait_ticks < wait);
    web.step_due_ms = !event && wait > 0 ? static_cast<double>(due_ms) : -1;
    return true;
}

void host_presented(bool, const uint32_t* pixels, uint64_t clock_ms) {
    if (web.frames == 0) web.first_frame_ms = emscripten_get_now();
    ++web.frames;
    web.shown.assign(pixels, pixels + FRAME_PIXELS);
    if (web.step_due_ms >= 0) {
        ++web.steps;
        web.step_late_max_ms =
            std::max(web.step_late_max_ms, static_cast<double>(clock_ms) - web.step_due_ms);
        web.step_due_ms = -1;
    }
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

EMSCRIPTEN_KEEPALIVE double vornex_web_first_frame_ms() {
    return web.first_frame_ms;
}

// Frames presented after the loop waited for a deadline, and the most the play clock had
// passed that deadline when such a frame was composed; vornex_web_reset_steps starts counting
// again.
EMSCRIPTEN_KEEPALIVE uint32_t vornex_web_steps() {
    return web.steps;
}

EMSCRIPTEN_KEEPALIVE double vornex_web_step_late_max_ms() {
    return web.step_late_max_ms;
}

EMSCRIPTEN_KEEPALIVE void vornex_web_reset_steps() {
    web.steps = 0;
    web.step_late_max_ms = 0;
}

// The play clock now, while the loop waits (-1 before its first wait).
EMSCRIPTEN_KEEPALIVE double vornex_web_clock() {
    if (web.wait_clock_ms < 0) return -1;
    return web.wait_clock_ms + static_cast<double>(SDL_GetTicks64() - web.wait_ticks);
}

}  // extern "C"
