/*
 * Runs the windowed player. It creates the window, renderer and streaming texture, then loops
 * until the engine asks to quit, the user quits, or a replay ends. Each pass gives the engine a
 * clock reading and passes SDL events through comforts_event and on to the session calls. It then
 * runs autoplay, and composes and presents a frame only when something changed. Finally it sleeps
 * until the next deadline or event. Every input reaches the engine through session_*, so it can be
 * recorded or replayed. WindowRun holds the loop's pointer, clock and SDL state.
 */
#include "app/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/comforts.h"
#include "app/drop.h"
#include "app/gamepad.h"
#include "app/host.h"
#include "app/hotspot_aid.h"
#include "app/png.h"
#include "app/present.h"
#include "app/session.h"
#include "app/startup_error.h"
#include "app/window_fit.h"
#include "app/window_icon.h"
#include "engine/engine.h"
#include "engine/frame.h"
#include "sound/mixer.h"

namespace {

struct WindowRun {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool vsync = false;
    // The logical area is 640 wide with this height: 400 with square pixels, else 480.
    int logical_height = 480;
    int32_t pointer_x = 160;
    int32_t pointer_y = 100;
    uint32_t screenshot_counter = 0;
    // Play-clock time of the next autoplay click; 0 makes the first one due at once.
    uint64_t next_autoplay_ms = 0;
    // Cleared by Ctrl+Esc or a quit event and set again at the top of each pass.
    bool running = true;
    uint64_t clock_start = 0;  // SDL_GetTicks64 when play (re)started
    bool waited = false;       // the loop slept before this frame
    bool placed = false;       // the window was fitted with its frame
    Presenter presenter;
    RedrawWatch redraw;
    Gamepad pad;
};

// The game's clock: wall time since play (re)started, paused time taken out.
uint64_t play_clock(const WindowRun& run) {
    // comforts_game_time takes the paused time out of the wall time since clock_start.
    return comforts_game_time(SDL_GetTicks64() - run.clock_start);
}

void handle_pad_action(WindowRun& run, PadAction action, const Options& options) {
    // While paused the game takes no input; Back still resumes.
    if (comforts_paused() && action != PadAction::pause) return;
    switch (action) {
        case PadAction::button_a:
            session_button_a(run.pointer_x, run.pointer_y);
            break;
        case PadAction::button_b:
            session_button_b();
            break;
        case PadAction::escape:
            session_key(EVENT_KEY_ESCAPE);
            break;
        case PadAction::pause:
            comforts_toggle_pause();
            break;
        case PadAction::hotspot_next:
        case PadAction::hotspot_prev:
            // The hotspot buttons only reposition the pointer, and only when the aid is enabled;
            // no click is sent.
            if (options.window.pad_hotspot_aid) {
                hotspot_aid_move(action == PadAction::hotspot_next ? 1 : -1, &run.pointer_x,
                                 &run.pointer_y);
                session_pointer(run.pointer_x, run.pointer_y);
            }
            break;
        case PadAction::none:
            break;
    }
}

// A replay takes no input but requests to quit (the window's own events still count).
bool ignored_in_replay(const SDL_Event& e) {
    // In live play nothing is ignored. In a replay only SDL_QUIT, Ctrl+Esc and window events pass,
    // so the window still redraws and can be closed.
    if (!session_replaying()) return false;
    const bool quits =
        e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE &&
                               (e.key.keysym.mod & KMOD_CTRL) != 0);
    return !quits && e.type != SDL_WINDOWEVENT;
}

// A folder or CUE sheet dropped on the window; a new disc starts its clock again. A session
// that is recorded or replayed keeps its disc.
void handle_drop_event(WindowRun& run, char* file, const Options& options) {
    // A recorded or replayed session never changes disc. The dropped name is freed in every case,
    // null included.
    if (file && (session_replaying() || session_recording())) {
        log_line("drop: not while a session is recorded or replayed");
    } else if (file && handle_drop(file, options) == DropOutcome::new_disc) {
        // A new disc restarts the play clock at zero and makes autoplay due at once.
        run.clock_start = SDL_GetTicks64();
        run.next_autoplay_ms = 0;
        comforts_restart(run.clock_start);
    }
    SDL_free(file);
}

// Sleeps until an event comes or the next clock reading that matters: the engine's next
// deadline, the next autoplay click, the gamepad's movement.
void wait_for_work(WindowRun& run, const Options& options) {
    const uint64_t now = play_clock(run);
    // The earliest of the engine's deadline, the replay's next reading, the next autoplay click
    // (with autoplay only) and the gamepad's next movement. host_wait reports whether it slept,
    // and the loop then reads the clock first.
    uint64_t due = std::min(engine_next_due_ms(), session_next_reading_ms());
    if (options.autoplay) due = std::min(due, run.next_autoplay_ms);
    due = std::min(due, gamepad_next_due_ms(run.pad, now));
    run.waited = host_wait(now, due);
}

void toggle_fullscreen(SDL_Window* window) {
    // A window in either fullscreen mode goes back to windowed; otherwise it goes to desktop
    // fullscreen.
    const Uint32 fullscreen_bits = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
    bool is_fullscreen = (SDL_GetWindowFlags(window) & fullscreen_bits) != 0;
    SDL_SetWindowFullscreen(window, is_fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void take_screenshot(WindowRun& run, FrameBuffer* frame) {
    comforts_screenshot(&run.screenshot_counter, frame, run.pointer_x, run.pointer_y);
}

// Moves the pointer by the arrow and keypad keys; every other key only applies the clamp.
void move_pointer(WindowRun& run, SDL_Keycode key) {
    int dx = 0, dy = 0;
    switch (key) {
        case SDLK_LEFT:
        case SDLK_KP_4:
            dx = -2;
            break;
        case SDLK_RIGHT:
        case SDLK_KP_6:
            dx = 2;
            break;
        case SDLK_UP:
        case SDLK_KP_8:
            dy = -2;
            break;
        case SDLK_DOWN:
        case SDLK_KP_2:
            dy = 2;
            break;
        case SDLK_KP_7:
            dx = -2, dy = -2;
            break;
        case SDLK_KP_9:
            dx = 2, dy = -2;
            break;
        case SDLK_KP_1:
            dx = -2, dy = 2;
            break;
        case SDLK_KP_3:
            dx = 2, dy = 2;
            break;
        default:
            break;
    }
    // Each step is 2 game pixels. This clamp keeps the pointer in 0..318 by 0..198, and
    // session_pointer is called even when nothing moved.
    run.pointer_x = SDL_clamp(run.pointer_x + dx, 0, 318);
    run.pointer_y = SDL_clamp(run.pointer_y + dy, 0, 198);
    session_pointer(run.pointer_x, run.pointer_y);
}

// Order matters here. Ctrl+Esc quits before plain Esc goes to the game, and Alt+Enter toggles
// fullscreen before plain Enter becomes a key. Digits map in order, so '3' gives EVENT_KEY_1 + 2.
// Anything unmatched goes to move_pointer.
void handle_key(WindowRun& run, const SDL_Keysym& key, FrameBuffer* frame) {
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const SDL_Keycode k = key.sym;
    if (k == SDLK_ESCAPE && ctrl) {
        run.running = false;
    } else if (k == SDLK_F11 || (k == SDLK_RETURN && alt)) {
        toggle_fullscreen(run.window);
    } else if (k == SDLK_a || k == SDLK_F1 || k == SDLK_KP_PLUS) {
        session_button_a(run.pointer_x, run.pointer_y);
    } else if (k == SDLK_b || k == SDLK_F2 || k == SDLK_KP_MINUS) {
        session_button_b();
    } else if (k == SDLK_F12) {
        take_screenshot(run, frame);
    } else if (k == SDLK_ESCAPE) {
        session_key(EVENT_KEY_ESCAPE);
    } else if (k >= SDLK_1 && k <= SDLK_9) {
        session_key(EVENT_KEY_1 + (k - SDLK_1));
    } else if (k == SDLK_0) {
        session_key(EVENT_KEY_0);
    } else if (k == SDLK_RETURN) {
        session_key(EVENT_KEY_ENTER);
    } else {
        move_pointer(run, k);
    }
}

void set_pointer_from_mouse(WindowRun& run, int x, int y) {
    // Halves x and scales y by 200 over the logical height; y 240 at height 480 gives 100.
    run.pointer_x = x / 2;
    run.pointer_y = y * 200 / run.logical_height;
    session_pointer(run.pointer_x, run.pointer_y);
}

void handle_event(WindowRun& run, const SDL_Event& e, FrameBuffer* frame, const Options& options) {
    // Events that need a redraw force the next present even when the game frame is unchanged.
    if (event_needs_redraw(e)) run.redraw.forced = true;
    // Until the window has been fitted, each window event tries the fit again.
    if (e.type == SDL_WINDOWEVENT && !run.placed) {
        run.placed = refit_window(run.window);
        if (run.placed) comforts_window_placed(run.window);
    }
    switch (e.type) {
        case SDL_QUIT:
            run.running = false;
            break;
        case SDL_KEYDOWN:
            handle_key(run, e.key.keysym, frame);
            break;
        case SDL_MOUSEMOTION:
            set_pointer_from_mouse(run, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            set_pointer_from_mouse(run, e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) session_button_a(run.pointer_x, run.pointer_y);
            if (e.button.button == SDL_BUTTON_RIGHT) session_button_b();
            break;
        case SDL_DROPFILE:
            handle_drop_event(run, e.drop.file, options);
            break;
        default: {
            // Any other event may be a gamepad event. The pointer is saved first so that a move
            // made while paused can be undone.
            const int32_t x = run.pointer_x, y = run.pointer_y;
            const PadAction action =
                gamepad_event(run.pad, e, play_clock(run), &run.pointer_x, &run.pointer_y);
            if (comforts_paused()) {
                run.pointer_x = x;  // paused, the game's pointer stays where it is
                run.pointer_y = y;
            } else if (run.pointer_x != x || run.pointer_y != y) {
                session_pointer(run.pointer_x, run.pointer_y);
            }
            handle_pad_action(run, action, options);
            break;
        }
    }
}

// A failure while setting up the window; the audio device is closed before the process ends.
int fail(WindowRun& run) {
    // Reports the SDL error and closes audio, then destroys whichever of the renderer and window
    // exist.
    show_startup_error("SDL: %s", SDL_GetError());
    mixer_shutdown();
    if (run.renderer) SDL_DestroyRenderer(run.renderer);
    if (run.window) SDL_DestroyWindow(run.window);
    return 1;
}

}  // namespace

int run_window(const Options& options, std::unique_ptr<FrameBuffer>& frame) {
    WindowRun run;
    run.logical_height = options.square ? 400 : 480;
    // Nearest sampling for textures the renderer creates after this hint.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const WindowRect place = first_window_rect(options.square, options.window.placement);
    run.window = SDL_CreateWindow("Velmorrow", place.x, place.y, place.w, place.h, flags);
    if (!run.window) return fail(run);
    // The fit may not succeed yet; handle_event retries it on window events.
    run.placed = refit_window(run.window);
    set_window_icon(run.window);
    // An accelerated vsync renderer is tried first, then any renderer. vsync records whether the
    // one obtained presents in sync.
    run.renderer =
        SDL_CreateRenderer(run.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!run.renderer) run.renderer = SDL_CreateRenderer(run.window, -1, 0);
    if (!run.renderer) return fail(run);
    SDL_RendererInfo info;
    run.vsync = SDL_GetRendererInfo(run.renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_RenderSetLogicalSize(run.renderer, 640, run.logical_height);
    // Integer scaling is used only with square pixels.
    if (options.square) SDL_RenderSetIntegerScale(run.renderer, SDL_TRUE);
    run.texture = SDL_CreateTexture(run.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, FRAME_WIDTH, FRAME_HEIGHT);
    if (!run.texture) return fail(run);
    SDL_SetTextureScaleMode(run.texture, SDL_ScaleModeNearest);
    // Square pixels force nearest scaling whatever the scale option says.
    presenter_open(run.presenter, run.renderer, run.texture,
                   options.square ? ScaleMode::nearest : options.window.scale);
    // The system cursor is hidden; the pointer is drawn into the frame by frame_compose.
    SDL_ShowCursor(SDL_DISABLE);
    gamepad_start(run.pad);

    // The play clock starts at zero here.
    run.clock_start = SDL_GetTicks64();
    comforts_begin(run.window, run.clock_start);
    if (run.placed) comforts_window_placed(run.window);
    while (!engine.quit_requested) {
        run.running = true;
        const bool paused_before = comforts_paused();
        // After a sleep the engine first reads the clock, so that input meets the game as it
        // is now.
        if (run.waited && !paused_before) session_clock(play_clock(run));
        run.waited = false;
        SDL_Event e;
        // comforts_event may consume an event before the game sees it.
        while (SDL_PollEvent(&e))
            if (!ignored_in_replay(e) && !comforts_event(e))
                handle_event(run, e, frame.get(), options);
        // Paused time never reaches the engine: its clock stands still and goes on from there.
        const bool paused = comforts_paused();
        const uint64_t elapsed = play_clock(run);
        if (!paused) {
            session_clock(elapsed);
            // The replay's pointer is taken over. Gamepad movement applies only in live play, and
            // only a real move is passed on.
            session_replay_pointer(&run.pointer_x, &run.pointer_y);
            if (!session_replaying() &&
                gamepad_update(run.pad, elapsed, &run.pointer_x, &run.pointer_y))
                session_pointer(run.pointer_x, run.pointer_y);
        }
        // Autoplay clicks only when not paused, when due and with no fade running. The next click
        // comes 1500..3499 ms later, whether or not a point was found.
        if (options.autoplay && !paused && elapsed >= run.next_autoplay_ms &&
            engine.fade_phase == FADE_NONE) {
            int32_t x = 0, y = 0;
            if (autoplay_pick_point(&x, &y)) {
                run.pointer_x = x;
                run.pointer_y = y;
                session_button_a(x, y);
            }
            run.next_autoplay_ms = elapsed + static_cast<uint64_t>(std::rand() % 2000) + 1500;
        }
        // Clamped to the 320 by 200 game area before drawing, whatever moved the pointer.
        run.pointer_x = SDL_clamp(run.pointer_x, 0, 319);
        run.pointer_y = SDL_clamp(run.pointer_y, 0, 199);
        const bool drawn = comforts_draw_frame(run.window);
        // Nothing is composed when comforts_draw_frame says not to draw. A present happens only
        // when the game frame or the overlay changed, and the texture is uploaded only for a game
        // change.
        if (drawn) {
            frame_compose(frame.get(), run.pointer_x, run.pointer_y);
            const bool game_changed = redraw_needed(run.redraw, frame->pixels, FRAME_PIXELS);
            if (game_changed || comforts_overlay_changed()) {
                if (game_changed)
                    SDL_UpdateTexture(run.texture, nullptr, frame->pixels, FRAME_WIDTH * 4);
                SDL_SetRenderDrawColor(run.renderer, 0, 0, 0, 255);
                SDL_RenderClear(run.renderer);
                presenter_copy(run.presenter);
                comforts_overlay(run.renderer);
                SDL_RenderPresent(run.renderer);
                host_presented(run.vsync, frame->pixels, elapsed);
            }
        }
        // A finished replay ends the loop after its last frame has been shown.
        if (!run.running || session_replay_done()) break;
        // A quit request skips the sleep so that the loop condition ends the run at once.
        if (engine.quit_requested) continue;
        // A paused or hidden window waits for events (and the display's next change); a game
        // that runs waits for its next deadline.
        if (comforts_paused()) {
            comforts_idle();
            run.waited = true;
        } else {
            wait_for_work(run, options);
        }
    }

    // Teardown order: gamepad, presenter, comforts_end, engine and audio, then the frame, the SDL
    // objects and SDL itself.
    gamepad_stop(run.pad);
    presenter_close(run.presenter);
    comforts_end(run.window, !engine.quit_requested);
    engine_teardown();
    mixer_shutdown();
    frame.reset();
    SDL_DestroyTexture(run.texture);
    SDL_DestroyRenderer(run.renderer);
    SDL_DestroyWindow(run.window);
    SDL_Quit();
    return 0;
}
