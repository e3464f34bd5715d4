/*
 * Keeps one file-wide Comforts record that start-up fills through comforts_options,
 * comforts_prepare, comforts_audio and comforts_continue, and that the window loop then drives
 * through comforts_begin, comforts_event, comforts_draw_frame, comforts_idle and comforts_end.
 * Pauses go through a PauseClock stamped with wall time counted from loop_start, the same clock
 * the on-screen messages use and that comforts_game_time takes paused time out of. Volume, mute,
 * fullscreen and window placement live in settings.values, and settings_store is called only from
 * comforts_end. Headless runs read no settings and touch the save only with --continue.
 */
#include "app/comforts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/host.h"
#include "app/osd.h"
#include "app/pause.h"
#include "app/png.h"
#include "app/save.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/startup_error.h"
#include "app/window_fit.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "engine/frame.h"
#include "sound/mixer.h"

namespace {

// Page Up and Page Down move the master volume by this many percent, clamped in change_volume.
constexpr int32_t VOLUME_STEP = 10;
// How long the "F9: continue" hint stays on screen, in ms.
constexpr uint64_t CONTINUE_HINT_MS = 5000;
// Longest wait of an idle iteration while paused, so the loop wakes at least this often even with
// no event.
constexpr uint64_t PAUSED_WAIT_MS = 500;
// Wait of an idle iteration that is not paused, such as a minimised window whose pause setting is
// off.
constexpr uint64_t HIDDEN_WAIT_MS = 10;

struct Comforts {
    std::string user_dir;
    bool language_given = false;
    bool continued = false;
    // The SDL_GetTicks64 reading wall_now counts from; set again by comforts_begin and
    // comforts_restart.
    uint64_t loop_start = 0;
    PauseClock pause;
    bool redraw = true;  // while paused: the next iteration draws a frame
    // Compared in comforts_end so the fullscreen setting is only rewritten when the run ended in
    // the other mode.
    bool fullscreen_at_start = false;
    std::optional<WindowRect> placed;  // the window as it was first placed, when windowed
};

// The one record of the run; comforts_options resets it to its defaults first.
Comforts comforts;

// Milliseconds since the loop began: the time base for every pause stamp and on-screen message
// here.
uint64_t wall_now() {
    return SDL_GetTicks64() - comforts.loop_start;
}

bool is_fullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) !=
           0;
}

// The channel levels are listed in the order effects, music, CD, matching the array of
// MIXER_CHANNEL_COUNT levels the mixer takes.
void apply_levels() {
    const Settings& s = settings.values;
    const int32_t levels[MIXER_CHANNEL_COUNT] = {s.effects_volume, s.music_volume, s.cd_volume};
    mixer_set_levels(s.master_volume, levels, s.mute);
}

std::string volume_text() {
    const Settings& s = settings.values;
    return s.mute ? "Sound off (M turns it on)" : "Volume " + std::to_string(s.master_volume) + "%";
}

// When pause_set returns false nothing else happens; otherwise the mixer, the status line and a
// redraw follow whether any pause reason is still active.
void set_pause(uint32_t reason, bool on) {
    if (!pause_set(&comforts.pause, reason, on, wall_now())) return;
    const bool paused = pause_active(comforts.pause);
    mixer_pause(paused);
    osd_status(paused ? "Paused (P resumes)" : "");
    comforts.redraw = true;
}

// Any change also unmutes. Example: at 5% with Page Down, 5 - 10 = -5 clamps to 0%.
void change_volume(int32_t step) {
    Settings& s = settings.values;
    s.master_volume = std::clamp(s.master_volume + step, 0, SETTINGS_VOLUME_MAX);
    s.mute = false;
    apply_levels();
    osd_message(volume_text(), wall_now());
}

// Only saves while a shot is in play and no quit is pending; a failure is both logged and shown
// with its reason.
void save_key() {
    if (!engine.current_shot || engine.quit_requested) return;
    std::string why;
    if (save_position(&why)) {
        osd_message("Saved", wall_now());
    } else {
        log_line("save: cannot save: %s", why.c_str());
        osd_message("Save failed: " + why, wall_now());
    }
}

void continue_key() {
    if (engine.quit_requested) return;
    // A recording or a replay holds every step of the game from its start shot: going back to
    // a saved position would make it untrue.
    if (session_recording() || session_replaying()) {
        osd_message("Cannot continue while a session is recorded or replayed", wall_now());
        return;
    }
    // An empty result means the position was restored; otherwise it holds the reason, worded to
    // follow "the save".
    std::string why = save_continue(comforts.language_given);
    if (why.empty()) {
        osd_message("Continued from the save", wall_now());
    } else {
        log_line("save: %s %s", saves.path.c_str(), why.c_str());
        osd_message("Cannot continue: the save " + why, wall_now());
    }
}

// The comforts' own keys; true when the key was one of them.
bool comfort_key(const SDL_KeyboardEvent& key) {
    // The toggles (pause, mute, help, save, continue) ignore key repeat so holding the key acts
    // once, while the volume keys repeat; repeats are still used up.
    const bool repeat = key.repeat != 0;
    switch (key.keysym.sym) {
        case SDLK_p:
        case SDLK_PAUSE:
            if (!repeat) comforts_toggle_pause();
            return true;
        case SDLK_PAGEUP:
            change_volume(VOLUME_STEP);
            return true;
        case SDLK_PAGEDOWN:
            change_volume(-VOLUME_STEP);
            return true;
        case SDLK_m:
            if (repeat) return true;
            settings.values.mute = !settings.values.mute;
            apply_levels();
            osd_message(volume_text(), wall_now());
            return true;
        case SDLK_h:
            if (!repeat) osd_toggle_help();
            return true;
        case SDLK_F5:
            if (!repeat) save_key();
            return true;
        case SDLK_F9:
            if (!repeat) continue_key();
            return true;
        default:
            return false;
    }
}

// Keys that work while paused besides the comforts' own: quitting, fullscreen, screenshots.
bool passes_while_paused(const SDL_Keysym& key) {
    // Ctrl+Esc, F11, Alt+Enter and F12, whatever other modifiers are held.
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    return (key.sym == SDLK_ESCAPE && ctrl) || key.sym == SDLK_F11 ||
           (key.sym == SDLK_RETURN && alt) || key.sym == SDLK_F12;
}

// Focus loss and minimising are separate reasons, so regaining focus does not resume a game that
// is still minimised. Reasons are cleared whatever the setting says.
void window_event(const SDL_WindowEvent& w) {
    const bool pauses = settings.values.pause_on_focus_loss;
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (pauses) set_pause(PAUSE_FOCUS, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            set_pause(PAUSE_FOCUS, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            if (pauses) set_pause(PAUSE_MINIMISED, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            set_pause(PAUSE_MINIMISED, false);
            break;
        default:
            break;
    }
    // Every window event asks for a redraw, so a paused screen is drawn again after the window
    // changes.
    comforts.redraw = true;
}

}  // namespace

// A headless run returns the command line unchanged; with no user directory settings_load gets an
// empty path.
Options comforts_options(const Options& command_line) {
    comforts = Comforts{};
    comforts.language_given = command_line.language_given;
    if (headless) return command_line;
    comforts.user_dir = user_directory();
    settings_load(comforts.user_dir.empty() ? std::string() : comforts.user_dir + "settings.ini");
    return settings_apply(command_line, settings.values);
}

// Headless runs need the save only for --continue, and fetch the user directory here because
// comforts_options skipped it. The last game directory is recorded only in windowed runs and only
// when an absolute path could be made.
void comforts_prepare(const Options& options, const char* data_dir) {
    if (headless && !options.continue_game) return;
    if (headless) comforts.user_dir = user_directory();
    save_prepare(comforts.user_dir);
    if (headless) return;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(data_dir, ec);
    if (!ec) settings.values.last_game_dir = dir.lexically_normal().string();
}

void comforts_audio() {
    if (!headless) apply_levels();
}

// Needs comforts_prepare first: an empty saves.path means there is no per-user directory. Success
// sets continued, which makes comforts_begin show "Continuing" instead of the F9 hint.
std::optional<EnginePosition> comforts_continue(const Options& options) {
    if (!options.continue_game) return std::nullopt;
    if (saves.path.empty()) {
        log_line("save: there is no per-user directory to continue from; starting as usual");
        return std::nullopt;
    }
    std::string why = save_continue(options.language_given);
    if (!why.empty()) {
        log_line("save: %s %s; starting as usual", saves.path.c_str(), why.c_str());
        return std::nullopt;
    }
    comforts.continued = true;
    return engine_position();
}

// The display is emptied and its opening messages stamped at time 0; the F9 hint shows only when
// the save reads back as ok for this disc.
void comforts_begin(SDL_Window* window, uint64_t loop_start) {
    comforts.loop_start = loop_start;
    comforts.pause = PauseClock{};
    comforts.redraw = true;
    comforts.fullscreen_at_start = is_fullscreen(window);
    osd = OsdState{};
    if (comforts.continued)
        osd_message("Continuing from the save", 0);
    else if (!saves.path.empty() && save_read(saves.path, saves.disc).status == SaveStatus::ok)
        osd_message("F9: continue", 0, CONTINUE_HINT_MS);
}

// Window events are never used up; comfort keys always are; other keys and the mouse are used up
// only while paused, except the keys passes_while_paused lets through.
bool comforts_event(const SDL_Event& event) {
    const bool paused = pause_active(comforts.pause);
    if (paused) comforts.redraw = true;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            window_event(event.window);
            return false;
        case SDL_KEYDOWN:
            if (comfort_key(event.key)) return true;
            return paused && !passes_while_paused(event.key.keysym);
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
            return paused;
        default:
            return false;
    }
}

// Reset first so a window placed fullscreen leaves nothing, and comforts_end then remembers no
// rectangle.
void comforts_window_placed(SDL_Window* window) {
    comforts.placed.reset();
    if (!is_fullscreen(window)) comforts.placed = window_rect_now(window);
}

bool comforts_paused() {
    return pause_active(comforts.pause);
}

// Resuming clears every current reason at once, so P also ends a pause caused by focus loss.
void comforts_toggle_pause() {
    if (pause_active(comforts.pause))
        set_pause(comforts.pause.reasons, false);
    else
        set_pause(PAUSE_USER, true);
}

void comforts_restart(uint64_t loop_start) {
    comforts.loop_start = loop_start;
    comforts.pause = PauseClock{};
    comforts.redraw = true;
}

uint64_t comforts_game_time(uint64_t wall_elapsed) {
    return pause_game_time(comforts.pause, wall_elapsed);
}

// Expiry is checked before the minimised test so a message that ran out while hidden is redrawn
// later. Unpaused, every visible iteration draws; paused, only when a redraw was asked for or the
// display changed, and the request is then cleared.
bool comforts_draw_frame(SDL_Window* window) {
    if (osd_expire(wall_now())) comforts.redraw = true;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return false;
    if (!pause_active(comforts.pause)) return true;
    const bool draw = comforts.redraw || osd.changed;
    comforts.redraw = false;
    return draw;
}

void comforts_overlay(SDL_Renderer* renderer) {
    osd_draw(renderer);
}

bool comforts_overlay_changed() {
    return osd.changed;
}

// Paused, it sleeps until the display's next change, capped at PAUSED_WAIT_MS.
void comforts_idle() {
    uint64_t wait = HIDDEN_WAIT_MS;
    if (pause_active(comforts.pause))
        wait = std::min<uint64_t>(PAUSED_WAIT_MS, osd_next_change(wall_now()));
    host_wait(0, wait);
}

// Skips every name that already exists (symlink_status, so a dangling link also counts). Example:
// counter 3 with kesp003.png and kesp004.png present writes kesp005.png and leaves the counter at
// 6; the counter advances even when writing fails.
void comforts_screenshot(uint32_t* counter, FrameBuffer* frame, int32_t pointer_x,
                         int32_t pointer_y) {
    char name[32];
    for (;; ++*counter) {
        std::snprintf(name, sizeof name, "kesp%03u.png", *counter);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) break;
    }
    frame_compose(frame, pointer_x, pointer_y);
    std::string why;
    const bool written = write_png(frame->pixels, name, &why);
    ++*counter;
    osd_message(written ? std::string("Screenshot ") + name : "Screenshot failed: " + why,
                wall_now());
}

// Saves only on a user quit with a shot in play, a save path and no replay. Fullscreen and window
// settings change only when they differ from how the run began or the window was first placed.
void comforts_end(SDL_Window* window, bool user_quit) {
    // Watching a replay does not replace the user's own save.
    if (user_quit && engine.current_shot && !saves.path.empty() && !session_replaying()) {
        std::string why;
        if (!save_position(&why)) log_line("save: cannot save: %s", why.c_str());
    }
    const bool fullscreen = is_fullscreen(window);
    if (fullscreen != comforts.fullscreen_at_start) settings.values.fullscreen = fullscreen;
    // A window the user moved or resized is remembered as it was left.
    const WindowRect now = window_rect_now(window);
    if (!fullscreen && comforts.placed && now != *comforts.placed) {
        Settings& s = settings.values;
        s.window_width = now.w;
        s.window_height = now.h;
        s.window_x = now.x;
        s.window_y = now.y;
        s.window_placed = true;
    }
    settings_store();
}
