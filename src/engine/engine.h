// The shot engine: everything it knows about the game in play lives in one record, `engine`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "shot/shot.h"

constexpr int ENGINE_MAX_TIMERS = 64;
constexpr int ENGINE_RETURN_STACK_SIZE = 51;
constexpr int32_t ENGINE_CHOICE_SEED_START = 7623;

enum FadePhase : int32_t {
    FADE_NONE = 0,  // the current pictures are shown; timers and animation run
    FADE_OUT = 1,   // the previous shot's pictures darken
    FADE_IN = 2,    // the current shot's pictures brighten
};

// A scheduled timer event of the current shot.
struct PendingTimer {
    uint64_t due_tick = 0;             // GameClock tick at which it fires
    const ShotEvent* event = nullptr;  // an event of `current_shot`, not owned
};

struct EngineState {
    bool trace_shots = false;  // log one line per shot change (command line)
    bool no_fade = false;      // every switch is immediate, whatever the shot says

    // Everything below is cleared by engine_reset.
    ShotPtr current_shot;         // the shot being played
    PicturePtr pictures[4];       // main picture (0) and overlays 1 to 3 of the current shot
    bool anim_running = false;    // the main picture has delta frames
    int32_t anim_frame = 0;       // delta frame applied by the next animation step
    int32_t frame_counter = 0;    // 1-based position of the shown frame in the pass
    int32_t anim_passes = 0;      // completed passes of the frame counter
    uint64_t next_step_tick = 0;  // GameClock tick of the next animation step
    bool step_pending = false;    // an animation step is scheduled
    PendingTimer timers[ENGINE_MAX_TIMERS];  // unordered, slots 0..timer_count - 1 used
    int32_t timer_count = 0;
    char return_stack[ENGINE_RETURN_STACK_SIZE][SHOT_NAME_SIZE] = {};  // remembered shots
    int32_t return_depth = 0;                                          // names on return_stack
    int16_t choice_seed = 0;  // state of the avenue-choice generator
    uint64_t now_ticks = 0;   // last clock reading in GameClock ticks (72 per second)
    uint64_t now_ms = 0;      // last clock reading in milliseconds
    FadePhase fade_phase = FADE_NONE;
    uint64_t fade_start_ms = 0;   // now_ms when the current fade phase began
    int32_t fade_target = 0;      // brightest 6-bit channel of the outgoing frame, 0..63
    int32_t fade_level = 0;       // subtracted from every 6-bit channel when composing
    PicturePtr old_pictures[4];   // the previous shot's pictures, shown during FADE_OUT
    bool quit_requested = false;  // play has ended; the host's loop stops
};

// The one engine.
extern EngineState engine;

// Clears every field from `current_shot` onward, releasing the shot and all pictures.
// `trace_shots` and `no_fade` are kept.
void engine_reset();

// ---- Shot switching and animation start.

// Makes the named shot current: stops CD audio, reads the shot, keeps the previous pictures
// for a fade-out, loads the new pictures, starts the shot's cues and then either starts a
// fade or the animation and timers. 0: the shot is now current; -1: it could not be read and
// the previous shot stays current.
int engine_go_to_shot(const char* name);

// Starts the main picture's animation (when it has delta frames) and schedules the current
// shot's timer events (at most 64).
void engine_start_animation();

// Releases the pictures, the previous shot's pictures and the current shot.
void engine_teardown();

// ---- Clock, fades, animation steps and timers.

// Takes the milliseconds elapsed since play began and runs everything that is due: the fade,
// then (without a fade) animation steps and timer events, at most 64 of them per call.
void engine_tick(uint64_t elapsed_ms);

// The earliest clock reading (milliseconds since play began) at which engine_tick would change
// something: the next fade level, animation step or timer. The last reading when something is
// already due; UINT64_MAX when nothing is scheduled (no shot, play has ended, or a still shot
// without timers). Between two readings that matter, engine_tick only moves the clock.
uint64_t engine_next_due_ms();

// ---- Input and avenues.

// True when input is ignored: no current shot, a fade in progress, or play has ended.
bool engine_input_blocked();

// Button A at game pixel (x, y): takes an avenue of the first event whose box and polygon
// contain the point.
void engine_button_a(int32_t x, int32_t y);

// Button B: takes an avenue of the first EVENT_BUTTON_B event.
void engine_button_b();

// A key given as its EventKind code: takes an avenue of the first event of that kind.
void engine_key(int32_t code);

// The first event of the shot whose box and polygon contain (x, y): the one button A takes.
const ShotEvent* hotspot_at(const Shot& shot, int32_t x, int32_t y);

// True when (x, y) lies inside the event's polygon by the crossing count; the box is not
// looked at. An event with fewer than two points has no polygon.
bool hotspot_contains(const ShotEvent& event, int32_t x, int32_t y);

// Chooses one of the avenues enabled at the current frame counter, at random by weight, with
// the engine's own generator. nullptr when none is enabled or the weights add up to 0.
const Avenue* choose_avenue(const std::vector<Avenue>& avenues);

// Stops CD audio (for an action other than none), starts the avenue's cues, remembers the
// current shot when asked and carries out the action; nullptr does nothing. The avenue may
// belong to the current shot, which a switch releases: it is not touched after the switch.
void take_avenue(const Avenue* avenue);

// ---- Positions: what the engine needs to go on later.

// The shot in play, the return stack and the avenue-choice generator.
struct EnginePosition {
    std::string shot;                       // the current shot's name (at most 65 characters)
    std::vector<std::string> return_stack;  // bottom first, at most 51 names of 65 characters
    int16_t choice_seed = 0;

    bool operator==(const EnginePosition&) const = default;
};

// The position now; `shot` is empty when no shot is current.
EnginePosition engine_position();

// Goes to the position: its shot starts from its beginning (pictures, cues, fade, animation and
// timers, as any switch to it), then the return stack and the generator are set. -1 when the
// shot cannot be read: nothing but CD audio has changed. Longer names and stacks are cut.
int engine_restore(const EnginePosition& position);

// ---- Autoplay.

// Picks a point of a random hotspot of the current shot that button A would really take,
// using the C runtime's rand(). False (x and y untouched) when there is none to be found.
bool autoplay_pick_point(int32_t* x, int32_t* y);
