/*
 * Plays without a window on a simulated clock, then saves one composed frame and shuts down.
 */
#include "app/headless.h"

#include <SDL.h>

#include "app/png.h"
#include "app/session.h"
#include "engine/engine.h"
#include "engine/frame.h"
#include "sound/mixer.h"

int run_headless(const Options& options, std::unique_ptr<FrameBuffer>& frame) {
    // A negative run_ms counts as 0, so only tick 0 runs.
    const uint64_t run_ms = static_cast<uint64_t>(options.run_ms < 0 ? 0 : options.run_ms);
    // A replay runs its own clock readings to its last item.
    if (session_replaying()) session_replay_rest();
    for (uint64_t t = 0; !session_replaying() && !engine.quit_requested; t += 5) {
        session_clock(t);
        if (t % 1500 == 0 && options.autoplay && engine.fade_phase == FADE_NONE) {
            int32_t x = 0, y = 0;
            if (autoplay_pick_point(&x, &y)) session_button_a(x, y);
        }
        // Stops at the last tick not past run_ms: 12 ms gives ticks 0, 5 and 10.
        if (t + 5 > run_ms) break;
    }
    frame_compose(frame.get(), 160, 100);
    const bool written =
        write_png(frame->pixels, options.screenshot_file ? options.screenshot_file->c_str() : "");
    engine_teardown();
    mixer_shutdown();
    frame.reset();
    SDL_Quit();
    return written ? 0 : 1;
}
