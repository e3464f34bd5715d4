// "VER2SHOT" shot files: a fixed header followed by tagged records.
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "base/chunks.h"
#include "base/runtime.h"
#include "shot/names.h"
#include "shot/shot.h"

namespace {

// The header fields are read at fixed offsets up to the fade byte at 281.
constexpr size_t HEADER_SIZE = 282;
constexpr size_t CDTV_SIZE = 16;
constexpr size_t CDTV_TEXT_MAX = 28;  // records up to this size may hold a blank position
constexpr size_t BACK_SIZE = 32;
constexpr size_t ANMC_SIZE = 4;

// Holds a trimmed name field; `is` compares it exactly, and the word "None" marks an empty slot.
struct Name {
    char text[FILE_NAME_SIZE] = {};
    bool is(const char* word) const { return std::strcmp(text, word) == 0; }
};

Name name_at(const ByteCursor& file, size_t offset) {
    Name name;
    read_name_field(file.window(offset, NAME_FIELD_WIDTH), name.text);
    return name;
}

// The sound name is at 176, its repeat count at 208 and the music name at 212; "Stop" in either
// slot makes a bare stop cue and ignores the other slot.
void read_audio(const ByteCursor& file, Shot& shot) {
    Name sound = name_at(file, 176);
    Name music = name_at(file, 212);
    if (sound.is("Stop") || music.is("Stop")) {
        shot.audio_cue = std::make_unique<AudioCue>();
        shot.audio_cue->kind = AUDIO_STOP;
        return;
    }
    if (!sound.is("None")) {
        shot.audio_cue = std::make_unique<AudioCue>();
        text_copy(shot.audio_cue->name, sound.text);
        shot.audio_cue->kind = AUDIO_SOUND_B;
        shot.audio_cue->repeat = file.be16_at(208);
    }
    if (!music.is("None")) {
        // Music takes over a sound cue and keeps its repeat count.
        if (!shot.audio_cue) shot.audio_cue = std::make_unique<AudioCue>();
        text_copy(shot.audio_cue->name, music.text);
        shot.audio_cue->kind = AUDIO_MUSIC;
    }
}

// The delay seconds are at 244, tenths at 246 and the target at 248; a "None" target or a zero
// delay adds no event. This runs before the records are walked, so the timer event comes ahead of
// any BACK event.
void read_timer(const ByteCursor& file, Shot& shot) {
    Name target = name_at(file, 248);
    int32_t seconds = static_cast<int16_t>(file.be16_at(244));
    int32_t tenths = static_cast<int16_t>(file.be16_at(246));
    if (target.is("None") || (seconds == 0 && tenths == 0)) return;
    ShotEvent& event = shot.events.emplace_back();
    event.kind = EVENT_TIMER;
    event.delay_seconds = seconds;
    event.delay_tenths = tenths;
    event.avenues.push_back(avenue_from_name(target.text));
}

std::unique_ptr<CdCue> read_cd_cue(const ByteCursor& data) {
    // A local copy lets the blank-position case zero bytes without touching the file.
    uint8_t b[12];
    for (size_t i = 0; i < 12; ++i)
        b[i] = data.u8_at(i);
    // A short record whose end second reads as the digit '0' carries no positions.
    if (data.size <= CDTV_TEXT_MAX && b[10] == '0') std::memset(b + 4, 0, 8);
    auto cue = std::make_unique<CdCue>();
    // The track is the big-endian 16-bit value of bytes 0..1.
    cue->track = b[0] * 256 + b[1];
    cue->start_minute = b[5];
    cue->start_second = b[6];
    cue->start_frame = b[7];
    cue->end_minute = b[9];
    cue->end_second = b[10];
    cue->end_frame = b[11];
    bool positions = false;
    // Any nonzero byte in 4..11 counts, including bytes 4 and 8, which are not stored.
    for (size_t i = 4; i < 12; ++i)
        positions = positions || b[i] != 0;
    // Tested in order: track 0 stops, a nonzero byte 2 or 3 picks track B, any position picks a
    // range, and otherwise track A. For example, track 3 in a 20-byte record whose byte 10 is '0'
    // has its positions blanked and becomes track A.
    if (cue->track == 0) {
        cue->mode = CD_MODE_STOP;
    } else if (b[2] || b[3]) {
        cue->mode = CD_MODE_TRACK_B;
    } else if (positions) {
        cue->mode = CD_MODE_RANGE;
    } else {
        cue->mode = CD_MODE_TRACK_A;
    }
    return cue;
}

void read_back(const ByteCursor& data, Shot& shot) {
    Name target = name_at(data, 0);
    if (target.is("None")) return;
    ShotEvent& event = shot.events.emplace_back();
    event.kind = EVENT_BUTTON_B;
    event.avenues.push_back(avenue_from_name(target.text));
}

void read_animation(const ByteCursor& data, Shot& shot) {
    shot.anim_loops = static_cast<int16_t>(data.be16_at(0));
    uint16_t speed = data.be16_at(2);
    // Integer division: speed 3 gives 3 fps and any speed above 10 gives 0; speed 0 leaves
    // anim_fps at 0.
    if (speed != 0) shot.anim_fps = 10 / speed;
}

}  // namespace

ShotPtr read_ver2_shot(const uint8_t* bytes, size_t length, std::string* why, std::string* damage) {
    if (length < HEADER_SIZE) {
        set_reason(why, "VER2SHOT shot shorter than its %zu-byte header", HEADER_SIZE);
        return nullptr;
    }
    ByteCursor file(bytes, length);
    auto shot = std::make_unique<Shot>();

    // The picture name is at 48 and the overlays at 80, 112 and 144; a "None" overlay leaves its
    // slot empty.
    read_name_field(file.window(48, NAME_FIELD_WIDTH), shot->picture);
    for (size_t i = 0; i < 3; ++i) {
        Name overlay = name_at(file, 80 + NAME_FIELD_WIDTH * i);
        if (!overlay.is("None")) text_copy(shot->overlays[i], overlay.text);
    }
    shot->fade = file.u8_at(281);
    // Negative means the main picture's frame count - 1.
    shot->anim_last_frame = -1;
    read_audio(file, *shot);
    read_timer(file, *shot);

    // Records start right after the header and use the same 8-byte chunk framing as DTV3.
    auto walk = walk_chunks(file, ChunkStyle::shot, HEADER_SIZE, file.size);
    Chunk record;
    while (walk.next(record)) {
        const ByteCursor data = chunk_data(file, record);
        if (record.length < record.declared)
            note_damage(damage, "truncated (the '%s' record is cut short)",
                        tag_text(record.tag).text);
        switch (record.tag) {
            case chunk_tag("CDTV"):
                // A later CDTV record replaces an earlier cue, while each BACK record adds its own
                // button event.
                if (data.size >= CDTV_SIZE) shot->cd_cue = read_cd_cue(data);
                break;
            case chunk_tag("BACK"):
                if (data.size >= BACK_SIZE) read_back(data, *shot);
                break;
            case chunk_tag("ANMC"):
                if (data.size >= ANMC_SIZE) read_animation(data, *shot);
                break;
            default:
                break;
        }
    }
    return shot;
}
