// The in-memory shot: a loaded shot file of either variant, and the shot reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What triggers an event. Other values (0 included) make an event that is only a hotspot.
enum EventKind : int32_t {
    EVENT_BUTTON_B = 1,
    EVENT_KEY_0 = 2,
    EVENT_KEY_1 = 3,  // EVENT_KEY_1 .. EVENT_KEY_9 are digit + 2
    EVENT_KEY_9 = 11,
    EVENT_KEY_ESCAPE = 12,
    EVENT_KEY_ENTER = 13,
    EVENT_TIMER = 14,
};

enum AvenueAction : int32_t {
    ACTION_NONE = 0,
    ACTION_SHOT = 1,
    ACTION_EXTERNAL = 2,
    ACTION_RETURN = 3,
    ACTION_QUIT = 4,
    ACTION_RESET = 5,
};

// Avenue flag: push the current shot's name on the return stack before acting.
constexpr int32_t AVENUE_REMEMBER = 1;

enum AudioCueKind : int32_t {
    AUDIO_STOP = 1,
    AUDIO_SOUND_A = 2,
    AUDIO_SOUND_B = 3,
    AUDIO_MUSIC = 4,
    AUDIO_MUSIC_FILE = 5,
};

enum CdCueMode : int32_t {
    CD_MODE_STOP = 0,
    CD_MODE_TRACK_A = 1,
    CD_MODE_TRACK_B = 2,
    CD_MODE_RANGE = 3,
};

constexpr size_t SHOT_NAME_SIZE = 66;  // up to 65 characters
constexpr size_t FILE_NAME_SIZE = 33;  // up to 32 characters

struct AudioCue {
    char name[FILE_NAME_SIZE] = {};
    int32_t kind = 0;    // AudioCueKind
    int32_t repeat = 0;  // plays of a sound effect; 0 = until stopped
};

struct CdCue {
    int32_t track = 0;
    int32_t mode = 0;  // CdCueMode
    int32_t start_minute = 0;
    int32_t start_second = 0;
    int32_t start_frame = 0;
    int32_t end_minute = 0;
    int32_t end_second = 0;
    int32_t end_frame = 0;
};

struct HotspotPoint {
    int16_t x = 0;
    int16_t y = 0;
};

struct Avenue {
    char target[FILE_NAME_SIZE] = {};
    int32_t action = 0;  // AvenueAction
    int32_t flags = 0;   // AVENUE_REMEMBER
    int32_t weight = 0;
    // Bit k (most significant bit of byte 0 first) enables frame-counter value k + 1.
    // Absent: enabled in every frame; present and empty likewise.
    std::optional<std::vector<uint8_t>> frame_mask;
    std::unique_ptr<AudioCue> audio_cue;
    std::unique_ptr<CdCue> cd_cue;

    int32_t frame_mask_length() const {
        return frame_mask ? static_cast<int32_t>(frame_mask->size()) : 0;
    }
};

struct ShotEvent {
    int32_t kind = 0;  // EventKind
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t point_count = 0;           // points announced by the event record
    std::vector<HotspotPoint> points;  // the polygon; empty when absent
    int32_t delay_seconds = 0;
    int32_t delay_tenths = 0;
    std::vector<Avenue> avenues;  // in file order

    const Avenue* first_avenue() const { return avenues.empty() ? nullptr : &avenues.front(); }
};

struct Shot {
    char name[SHOT_NAME_SIZE] = {};  // the name it was requested under
    char picture[FILE_NAME_SIZE] = {};
    char overlays[3][FILE_NAME_SIZE] = {};
    int32_t fade = 0;
    int32_t anim_loops = 0;
    int32_t anim_last_frame = -1;  // negative: the main picture's frame count - 1
    int32_t anim_fps = 0;
    int32_t input_mode = 0;
    std::unique_ptr<AudioCue> audio_cue;
    std::unique_ptr<CdCue> cd_cue;
    std::vector<ShotEvent> events;  // in file order
};

using ShotPtr = std::unique_ptr<Shot>;

// Reads the shot file that `name` resolves to (either variant) and returns the new shot, whose
// `name` is `name` cut to 65 characters. On failure writes "shot: cannot load '<name>'" and
// returns none. When `resolved_path` is given it receives the resolved file path (empty when
// the name did not resolve); *why (when given) gets the reason for a failure.
ShotPtr shot_read(const char* name, std::string* resolved_path = nullptr,
                  std::string* why = nullptr);

// Parses a shot file of either variant held in memory; nothing is logged. The shot's `name`
// is left empty. *damage (when given) gets a note of damage the reader read around (a chunk
// or record cut short by the end of the file); the shot is the same either way.
ShotPtr shot_parse(const uint8_t* bytes, size_t length, std::string* why = nullptr,
                   std::string* damage = nullptr);

// Releases a shot and everything it owns, leaving `shot` empty; an empty pointer is ignored.
void shot_free(ShotPtr& shot);

// Parses an IFF "DTV3" shot file. None when it has no usable GRPH or INPT chunk or is too
// short.
ShotPtr read_dtv3_shot(const uint8_t* bytes, size_t length, std::string* why = nullptr,
                       std::string* damage = nullptr);

// Parses a "VER2SHOT" shot file; any file of at least 282 bytes gives a shot (shorter: none).
ShotPtr read_ver2_shot(const uint8_t* bytes, size_t length, std::string* why = nullptr,
                       std::string* damage = nullptr);
