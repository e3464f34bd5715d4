// The session: the one way the window loop and the headless run hand the engine its inputs and
// clock readings. In live play each call goes on to the engine (and, with --record, into the
// recording); in a replay the file drives the engine and live inputs are ignored.
//
// The engine sees exactly the calls that pass through here, so a recording of them (every
// clock reading given to engine_tick and every input between two readings) makes a replay
// give the engine the same sequence of calls. A clock the host holds back (say, while play is
// paused) is recorded as the engine saw it.
#pragma once

#include <cstdint>
#include <string>

#include "app/options.h"

// Reads the replay file named by the options and puts its settings into `options` (seed,
// start shot, language, fades; autoplay is turned off). False with a message on standard
// error ("replay: ...") when the file cannot be read or is not sound.
bool session_load_replay(Options* options);

// Starts the session once the engine holds the start shot and is seeded: opens the recording
// (a temporary file beside the one asked for) and writes its settings. False with the message
// ("record: ...") in *error when it cannot.
bool session_begin(const Options& options, std::string* error);

// Ends the session: a recording is completed and takes its place (kept only when `keep`).
// False when it could not be written ("record: cannot write %s" is logged).
bool session_finish(bool keep);

// ---- Live play: the hosts' inputs and clock. In a replay these are ignored.

// A clock reading: engine_tick with it. In a replay this instead runs every recorded item up
// to the reading (the window's real clock).
void session_clock(uint64_t elapsed_ms);
// Button A at game pixel (x, y); the host's pointer is there.
void session_button_a(int32_t x, int32_t y);
void session_button_b();
// A game key as its EventKind code.
void session_key(int32_t code);
// The host's pointer moved to game pixel (x, y); the engine is not told.
void session_pointer(int32_t x, int32_t y);

// ---- Replays.

// True while a replay drives the engine.
bool session_replaying();
// True while the session is recorded.
bool session_recording();
// The clock reading at which a replay next has something to run (0: at once); UINT64_MAX
// when there is no replay or nothing is left. A window sleeping until then misses nothing.
uint64_t session_next_reading_ms();
// True once a replay has run its last item.
bool session_replay_done();
// Runs every item left, stopping before a clock reading once play has ended (headless).
void session_replay_rest();
// The pointer as the replay has placed it.
void session_replay_pointer(int32_t* x, int32_t* y);
