// How the window is scaled and placed, and the gamepad aid: the command line sets the scaling,
// the settings file may set all of it.
#pragma once

#include <optional>

// How the 4:3 picture reaches the window (--square always scales by whole factors).
enum class ScaleMode {
    nearest,  // nearest pixel: rows 4 or 5 pixels high at 960 lines
    sharp,    // whole factors with nearest pixels, then linear to the final size
    smooth,   // linear
};

// A window's size and position in screen coordinates (the client area).
struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const WindowRect&) const = default;
};

struct WindowPrefs {
    ScaleMode scale = ScaleMode::nearest;
    bool scale_given = false;             // "--scale" was on the command line
    bool pad_hotspot_aid = false;         // shoulder buttons move the pointer to hotspots
    std::optional<WindowRect> placement;  // the window as it was left, when remembered

    bool operator==(const WindowPrefs&) const = default;
};

// "nearest", "sharp" or "smooth"; false (mode untouched) for anything else.
bool parse_scale_mode(const char* text, ScaleMode* mode);

// The name parse_scale_mode reads.
const char* scale_mode_name(ScaleMode mode);
