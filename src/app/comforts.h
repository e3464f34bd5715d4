// The player's comforts around the game: remembered settings, pause, volume, save and
// continue, the on-screen display and screenshots that never replace a file. Start-up and the
// window call in here; none of it changes what the game does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "app/options.h"
#include "engine/engine.h"
#include "picture/compose.h"

// ---- Start-up.

// The options of this run: in a windowed run the settings file is read and fills in what the
// command line did not name; a headless run reads no settings.
Options comforts_options(const Options& command_line);

// Once the game directory is indexed and its name tables loaded: the disc's identity and its
// save file (windowed runs, and headless runs with --continue), and the last game directory.
void comforts_prepare(const Options& options, const char* data_dir);

// Once the mixer is open: the remembered volume levels (windowed runs).
void comforts_audio();

// With --continue: goes to the saved position and returns it, or says why it cannot
// ("save: ...") and returns none, so that the game starts as usual.
std::optional<EnginePosition> comforts_continue(const Options& options);

// ---- The window.

// Before the first frame; `loop_start` is the SDL_GetTicks64 reading the loop counts from.
void comforts_begin(SDL_Window* window, uint64_t loop_start);

// Handles the comforts' keys and window events. True when the event is used up: it then
// does not reach the game (while paused, only quitting, fullscreen and F12 get through).
bool comforts_event(const SDL_Event& event);

// The window has found its first place (after the window manager's adjustments): moving or
// resizing it from there is what the settings remember.
void comforts_window_placed(SDL_Window* window);

bool comforts_paused();

// Pauses, or resumes whatever paused the game (P, Pause, a gamepad's Back).
void comforts_toggle_pause();

// Play started again (a new disc): the clock counts from `loop_start`, and nothing is paused.
void comforts_restart(uint64_t loop_start);

// The game's elapsed time for `wall_elapsed` ms since the loop began: paused time taken out.
uint64_t comforts_game_time(uint64_t wall_elapsed);

// Whether this iteration composes and presents a frame: never while minimised, and while
// paused only when something on the screen changed.
bool comforts_draw_frame(SDL_Window* window);

// Draws the on-screen display over the game (after the game texture, before presenting).
void comforts_overlay(SDL_Renderer* renderer);

// True when the on-screen display shows something else than when it was last drawn.
bool comforts_overlay_changed();

// Waits for an event (or the next change on the screen) in an iteration that draws nothing.
void comforts_idle();

// F12: composes the frame and writes it to the next free "kesp%03d.png" from *counter on,
// never replacing a file; the display tells the name or why it failed.
void comforts_screenshot(uint32_t* counter, FrameBuffer* frame, int32_t pointer_x,
                         int32_t pointer_y);

// At the end of the run: saves the position when the user quit (not when the game ended),
// and writes the settings when they changed.
void comforts_end(SDL_Window* window, bool user_quit);
