// What the player needs from the place it runs in: a desktop (host.cpp) or a web page
// (host_web.cpp, built instead of host.cpp by the web build). The game clock and the engine do
// not change with the host; only how the window loop waits between frames does.
#pragma once

#include <cstdint>

// Waits between two turns of the loop, until an event arrives or the play clock, now at
// `now_ms`, reaches `due_ms`. True when it waited: the engine then reads the clock again
// before the events are handled. The desktop sleeps in SDL and does not wait at all when
// `due_ms` has come. A web page hands control back to the browser for at least one animation
// frame every turn, since nothing is drawn and no event arrives while the loop runs. Every
// wait of the loop goes through here: SDL_WaitEvent or SDL_Delay would hang a web page.
bool host_wait(uint64_t now_ms, uint64_t due_ms);

// A frame was presented: `pixels` are the composed frame that was shown (FRAME_PIXELS of them)
// and `clock_ms` the play clock it was composed at. On the desktop a renderer without vsync
// then rests 5 ms, so that the loop never spins; a web page keeps the frame for its test hook.
void host_presented(bool vsync, const uint32_t* pixels, uint64_t clock_ms);

// Settings and saves: call this after writing a file to the per-user directory. A web page
// keeps that directory (SDL's preference path, or VORNEX_CONFIG_DIR) in the browser's storage
// and copies it there now, so that it outlives the page; on the desktop it does nothing.
void host_user_files_written();

// The program is done with `status` (main returns it). A web page's script keeps running after
// main has returned, so the page is told; on the desktop the process ends.
void host_ended(int status);
