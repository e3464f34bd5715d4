// Remembered settings: one record, the per-user settings file it is kept in, and the reading
// and writing of that file ("key = value" lines and comments).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/window_prefs.h"

// Everything the player remembers between runs. The defaults are today's behaviour.
struct Settings {
    std::string language = "english";
    bool fullscreen = false;
    bool square = false;  // square pixels with integer scaling
    ScaleMode scale = ScaleMode::nearest;
    // Levels in percent of the game's own mix, 0..100; 100 everywhere is the game's mix.
    int32_t master_volume = 100;
    int32_t effects_volume = 100;
    int32_t music_volume = 100;
    int32_t cd_volume = 100;
    bool mute = false;
    bool pause_on_focus_loss = true;  // also pauses when the window is minimised
    bool gamepad_hotspot_aid = false;
    std::string last_game_dir;  // empty: none yet
    int32_t window_width = 0;   // 0 with window_height 0: the default size
    int32_t window_height = 0;
    bool window_placed = false;  // false: centred
    int32_t window_x = 0;
    int32_t window_y = 0;

    bool operator==(const Settings&) const = default;
};

constexpr int32_t SETTINGS_VOLUME_MAX = 100;

// A line of the settings file that could not be read.
struct SettingsProblem {
    int32_t line = 0;  // 1-based
    std::string reason;
};

// Reads settings text. Every key that is missing or cannot be read keeps its default; the
// lines that could not be read are added to *problems (when given).
Settings settings_parse(std::string_view text, std::vector<SettingsProblem>* problems);

// The settings file's text for `s`. The lines of `original` stay as they are (comments, blank
// lines, order), known keys get their values from `s`, lines that cannot be read and repeated
// keys are left out, and missing keys are added at the end. An empty `original` gives a
// commented file with every key.
std::string settings_format(const Settings& s, std::string_view original);

// The settings service: the values in use and the file they came from.
struct SettingsState {
    Settings values;
    std::string path;         // the settings file; empty when there is no per-user directory
    std::string loaded_text;  // the file as it was read ("" when there was none)
    bool writable = true;     // false when a bad file could not be moved aside
};

extern SettingsState settings;

// The per-user directory, ending in a separator: $VORNEX_CONFIG_DIR when set (made when
// missing), otherwise SDL's per-user directory for vornex. Empty when there is none.
std::string user_directory();

// Loads `path` into `settings`. A missing file gives the defaults silently. A file that cannot
// be read or has lines that cannot be read gives one "settings: " warning naming the file and
// the line, the defaults for what could not be read, and the file is renamed with a ".bad"
// suffix so that the next write does not replace it.
void settings_load(const std::string& path);

// Writes the settings file when its text would change. False (and one "settings: " line)
// when it cannot be written.
bool settings_store();

// The options of this run: what the command line named, and the settings for the rest.
Options settings_apply(const Options& command_line, const Settings& s);
