/*
 * Keeps the controllers opened on hotplug events in pad.open and turns them into pointer movement
 * over the 320×200 game screen and into PadActions. A D-pad press steps at once; while held,
 * gamepad_update repeats the step after PAD_REPEAT_DELAY_MS and then every PAD_REPEAT_MS. The left
 * stick moves at a speed set by the tilt squared, with fractions carried between updates.
 * gamepad_next_due_ms tells the loop when the next update is worth doing.
 */
#include "app/gamepad.h"

#include <algorithm>
#include <cmath>

namespace {

// The wake interval while a stick is tilted, and a quarter of the longest gap one update may
// count.
constexpr uint64_t kStickStepMs = 10;  // stick movement is applied at least this often

// Matches the instance id a removal event carries against each open controller.
SDL_GameController* find_open(const Gamepad& pad, SDL_JoystickID id) {
    for (SDL_GameController* c : pad.open)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return c;
    return nullptr;
}

// The tilt of one stick axis of all controllers: the one furthest from the centre, as
// -1..1 beyond the dead zone.
double stick_tilt(const Gamepad& pad, SDL_GameControllerAxis axis) {
    // Each controller's reading is scaled from the dead zone (0) to full deflection (±1), keeping
    // its sign; a reading halfway between them gives ±0.5. The largest magnitude over all
    // controllers wins.
    double best = 0;
    for (SDL_GameController* c : pad.open) {
        const int v = SDL_GameControllerGetAxis(c, axis);
        const int magnitude = std::abs(v);
        if (magnitude <= PAD_STICK_DEAD_ZONE) continue;
        double t = (magnitude - PAD_STICK_DEAD_ZONE) / double(32767 - PAD_STICK_DEAD_ZONE);
        t = std::min(t, 1.0) * (v < 0 ? -1 : 1);
        if (std::abs(t) > std::abs(best)) best = t;
    }
    return best;
}

bool stick_tilted(const Gamepad& pad) {
    return stick_tilt(pad, SDL_CONTROLLER_AXIS_LEFTX) != 0 ||
           stick_tilt(pad, SDL_CONTROLLER_AXIS_LEFTY) != 0;
}

// The D-pad direction held on any controller.
void dpad_held(const Gamepad& pad, int* dx, int* dy) {
    *dx = *dy = 0;
    // Directions are summed over controllers and then clamped, so opposite directions on two pads
    // cancel to 0.
    for (SDL_GameController* c : pad.open) {
        *dx += SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        *dy += SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) -
               SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    }
    *dx = std::clamp(*dx, -1, 1);
    *dy = std::clamp(*dy, -1, 1);
}

// One D-pad step: 2 game pixels, clamped as the arrow keys clamp.
void dpad_step(int dx, int dy, int32_t* x, int32_t* y) {
    *x = std::clamp(*x + PAD_DPAD_STEP * dx, 0, 318);
    *y = std::clamp(*y + PAD_DPAD_STEP * dy, 0, 198);
}

// Start acts as Escape and Back pauses; any other button gives no action.
PadAction button_action(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadAction::button_a;
        case SDL_CONTROLLER_BUTTON_B:
            return PadAction::button_b;
        case SDL_CONTROLLER_BUTTON_START:
            return PadAction::escape;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadAction::pause;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadAction::hotspot_next;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadAction::hotspot_prev;
        default:
            return PadAction::none;
    }
}

}  // namespace

// ready records whether the subsystem started, so gamepad_stop quits it only then.
void gamepad_start(Gamepad& pad) {
    pad.ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void gamepad_stop(Gamepad& pad) {
    for (SDL_GameController* c : pad.open)
        SDL_GameControllerClose(c);
    pad.open.clear();
    if (pad.ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pad.ready = false;
}

// A device already open is closed again after opening, so each controller in pad.open holds one
// reference. A D-pad press steps at once, then records the held direction over all pads and
// schedules the first repeat.
PadAction gamepad_event(Gamepad& pad, const SDL_Event& e, uint64_t now_ms, int32_t* pointer_x,
                        int32_t* pointer_y) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (c && std::find(pad.open.begin(), pad.open.end(), c) == pad.open.end())
                pad.open.push_back(c);
            else if (c)
                SDL_GameControllerClose(c);  // already open: drop the extra reference
            return PadAction::none;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_GameController* c = find_open(pad, e.cdevice.which);
            if (c) {
                pad.open.erase(std::find(pad.open.begin(), pad.open.end(), c));
                SDL_GameControllerClose(c);
            }
            return PadAction::none;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            const uint8_t b = e.cbutton.button;
            int dx = 0, dy = 0;
            if (b == SDL_CONTROLLER_BUTTON_DPAD_LEFT) dx = -1;
            if (b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) dx = 1;
            if (b == SDL_CONTROLLER_BUTTON_DPAD_UP) dy = -1;
            if (b == SDL_CONTROLLER_BUTTON_DPAD_DOWN) dy = 1;
            if (dx != 0 || dy != 0) {
                dpad_step(dx, dy, pointer_x, pointer_y);
                dpad_held(pad, &pad.dpad_dx, &pad.dpad_dy);
                pad.dpad_next_ms = now_ms + PAD_REPEAT_DELAY_MS;
                return PadAction::none;
            }
            return button_action(b);
        }
        // Any release recomputes the held direction; once none is held gamepad_update stops
        // repeating.
        case SDL_CONTROLLERBUTTONUP:
            dpad_held(pad, &pad.dpad_dx, &pad.dpad_dy);
            return PadAction::none;
        default:
            return PadAction::none;
    }
}

// A clock that went backwards gives a zero gap. Movement is tilt × |tilt| × PAD_STICK_MAX_SPEED ×
// seconds: tilt 0.5 for 10 ms gives 0.25 × PAD_STICK_MAX_SPEED × 0.01 pixels, kept in the carry
// until whole pixels add up. The carry is dropped when the stick is centred.
bool gamepad_update(Gamepad& pad, uint64_t now_ms, int32_t* pointer_x, int32_t* pointer_y) {
    const uint64_t since = now_ms > pad.last_update_ms ? now_ms - pad.last_update_ms : 0;
    pad.last_update_ms = now_ms;
    const int32_t old_x = *pointer_x, old_y = *pointer_y;

    const double tx = stick_tilt(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const double ty = stick_tilt(pad, SDL_CONTROLLER_AXIS_LEFTY);
    if (tx == 0 && ty == 0) {
        pad.carry_x = pad.carry_y = 0;
    } else {
        // A long gap (the first reading after a wait) counts as one step, not as a jump.
        const double seconds = std::min<uint64_t>(since, 4 * kStickStepMs) / 1000.0;
        pad.carry_x += tx * std::abs(tx) * PAD_STICK_MAX_SPEED * seconds;
        pad.carry_y += ty * std::abs(ty) * PAD_STICK_MAX_SPEED * seconds;
        const double whole_x = std::trunc(pad.carry_x), whole_y = std::trunc(pad.carry_y);
        pad.carry_x -= whole_x;
        pad.carry_y -= whole_y;
        *pointer_x = std::clamp(*pointer_x + static_cast<int32_t>(whole_x), 0, 319);
        *pointer_y = std::clamp(*pointer_y + static_cast<int32_t>(whole_y), 0, 199);
    }

    if (pad.dpad_dx != 0 || pad.dpad_dy != 0) {
        // Catches up on missed repeats: one step for each PAD_REPEAT_MS that passed.
        while (pad.dpad_next_ms <= now_ms) {
            dpad_step(pad.dpad_dx, pad.dpad_dy, pointer_x, pointer_y);
            pad.dpad_next_ms += PAD_REPEAT_MS;
        }
    }
    return *pointer_x != old_x || *pointer_y != old_y;
}

// Without the subsystem nothing is due; otherwise the hotplug poll interval, brought forward while
// a stick is tilted or a D-pad repeat is pending.
uint64_t gamepad_next_due_ms(const Gamepad& pad, uint64_t now_ms) {
    if (!pad.ready) return UINT64_MAX;
    uint64_t due = now_ms + PAD_HOTPLUG_POLL_MS;
    if (stick_tilted(pad)) due = std::min(due, now_ms + kStickStepMs);
    if (pad.dpad_dx != 0 || pad.dpad_dy != 0) due = std::min(due, pad.dpad_next_ms);
    return due;
}
