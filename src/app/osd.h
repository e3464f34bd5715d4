// The on-screen display: a few lines of text drawn over the game in the window only (never
// into the FrameBuffer, so screenshots do not show it), in the player's own 5 × 7 font.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int OSD_GLYPH_WIDTH = 5;
constexpr int OSD_GLYPH_HEIGHT = 7;
constexpr uint64_t OSD_MESSAGE_MS = 2500;

struct OsdState {
    std::string message;         // a passing message, or empty
    uint64_t message_until = 0;  // wall time (ms) it goes away
    std::string status;          // shown for as long as it is set ("Paused")
    bool help = false;           // the keys' help is shown
    bool changed = true;         // what is shown has changed since the last osd_draw
};

extern OsdState osd;

// Shows `text` until wall time `now` + `duration_ms`, replacing the message before it.
void osd_message(const std::string& text, uint64_t now, uint64_t duration_ms = OSD_MESSAGE_MS);

// Sets the lasting status line; empty removes it.
void osd_status(const std::string& text);

void osd_toggle_help();

// Lets a message whose time is over go; true when that changed what is shown.
bool osd_expire(uint64_t now);

// Milliseconds until the message goes (UINT64_MAX when there is none).
uint64_t osd_next_change(uint64_t now);

// The lines shown from top to bottom: the help, the status, the message.
std::vector<std::string> osd_lines();

// The rows of a character's glyph, top first, bit 4 the leftmost column. Characters outside
// printable ASCII get a box.
const uint8_t* osd_glyph(char c);

// Draws the lines at the bottom left of the renderer's logical area, white on a dark band,
// with font pixels of about two screen pixels, smaller when a line would not fit.
void osd_draw(SDL_Renderer* renderer);
