// Gamepads (SDL's game controllers, plugged in and out while playing): the left stick and the
// D-pad move the pointer, the face and shoulder buttons become the player's inputs.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// What a gamepad button asks of the window loop.
enum class PadAction {
    none,
    button_a,      // A: button A at the pointer
    button_b,      // B: button B
    escape,        // Start: the Escape key
    pause,         // Back: pause the game
    hotspot_next,  // right shoulder: the pointer to the next hotspot (an aid, off by default)
    hotspot_prev,  // left shoulder: the pointer to the previous hotspot
};

struct Gamepad {
    bool ready = false;                     // the controller subsystem is up
    std::vector<SDL_GameController*> open;  // every controller in use
    double carry_x = 0;                     // stick movement not yet a whole game pixel
    double carry_y = 0;
    uint64_t last_update_ms = 0;  // clock reading of the last gamepad_update
    int dpad_dx = 0;              // direction of the held D-pad, -1..1
    int dpad_dy = 0;
    uint64_t dpad_next_ms = 0;  // next repeat of the held D-pad
};

// Stick: no movement within this much of the centre (of 32767); beyond it the speed grows
// with the square of the tilt up to PAD_STICK_MAX_SPEED game pixels per second.
constexpr int PAD_STICK_DEAD_ZONE = 8000;
constexpr double PAD_STICK_MAX_SPEED = 300.0;
// D-pad: 2 game pixels per press, like an arrow key; held, again after PAD_REPEAT_DELAY_MS and
// then every PAD_REPEAT_MS.
constexpr int PAD_DPAD_STEP = 2;
constexpr uint64_t PAD_REPEAT_DELAY_MS = 400;
constexpr uint64_t PAD_REPEAT_MS = 40;
// While the subsystem is up the loop wakes at least this often, so that a gamepad plugged in
// during a still shot is found.
constexpr uint64_t PAD_HOTPLUG_POLL_MS = 250;

// Brings up SDL's game controller subsystem; gamepads already plugged in arrive as
// SDL_CONTROLLERDEVICEADDED events. Without it, the game plays on without gamepads.
void gamepad_start(Gamepad& pad);

// Closes every controller and the subsystem.
void gamepad_stop(Gamepad& pad);

// Handles a controller event (plugging, buttons); moves the pointer for a D-pad press.
// Returns what a button asks for; none for every other event.
PadAction gamepad_event(Gamepad& pad, const SDL_Event& e, uint64_t now_ms, int32_t* pointer_x,
                        int32_t* pointer_y);

// Moves the pointer by the stick's tilt for the time since the last call, and by the held
// D-pad's repeats. True when the pointer moved.
bool gamepad_update(Gamepad& pad, uint64_t now_ms, int32_t* pointer_x, int32_t* pointer_y);

// The next clock reading at which gamepad_update would move the pointer (the stick is tilted
// or the D-pad held), at most PAD_HOTPLUG_POLL_MS ahead while the subsystem is up;
// UINT64_MAX when nothing is due.
uint64_t gamepad_next_due_ms(const Gamepad& pad, uint64_t now_ms);
