// IFF "DTV3" shot files.
#include <memory>

#include "base/bytes.h"
#include "base/chunks.h"
#include "base/runtime.h"
#include "shot/names.h"
#include "shot/shot.h"

namespace {

// Fixed record sizes; a chunk shorter than its record is skipped, except CAUD and CDTV, which then
// yield no cue.
constexpr size_t GRPH_SIZE = 138;
constexpr size_t EVNT_SIZE = 16;
constexpr size_t AVNE_SIZE = 36;
constexpr size_t CAUD_SIZE = 40;
constexpr size_t CDTV_SIZE = 16;
// Covers the 12-byte FORM, size and DTV3 header plus one 8-byte chunk header.
constexpr size_t MIN_FILE_SIZE = 20;

// Reads 16 big-endian bits as signed, so 0xFFFF gives -1.
int32_t s16_at(const ByteCursor& data, size_t offset) {
    return static_cast<int16_t>(data.be16_at(offset));
}

// The picture name fills bytes 0..31 and the three overlays 32..127, then fade at 129 and the
// animation fields at 132..137; the last of these ends exactly at GRPH_SIZE.
void read_graphics(const ByteCursor& data, Shot& shot) {
    read_name_field(data.window(0, NAME_FIELD_WIDTH), shot.picture);
    for (size_t i = 0; i < 3; ++i) {
        read_name_field(data.window(NAME_FIELD_WIDTH * (i + 1), NAME_FIELD_WIDTH),
                        shot.overlays[i]);
    }
    shot.fade = data.u8_at(129);
    shot.anim_loops = s16_at(data, 132);
    shot.anim_last_frame = s16_at(data, 134);
    shot.anim_fps = s16_at(data, 136);
}

// Each field sits at an even offset of the 16-byte record; byte 1 is not read.
ShotEvent read_event(const ByteCursor& data) {
    ShotEvent event;
    event.kind = data.u8_at(0);
    event.point_count = s16_at(data, 2);
    event.left = s16_at(data, 4);
    event.top = s16_at(data, 6);
    event.right = s16_at(data, 8);
    event.bottom = s16_at(data, 10);
    event.delay_seconds = s16_at(data, 12);
    event.delay_tenths = s16_at(data, 14);
    return event;
}

// The polygon of a BPNT chunk; a count below 1 or too few bytes leave the event without one.
void read_points(const ByteCursor& data, ShotEvent& event) {
    // Cleared first so a second BPNT for the same event replaces the polygon instead of adding to
    // it.
    event.points.clear();
    // The 64-bit product cannot overflow; for example a count of 3 needs 12 bytes, so a 10-byte
    // chunk drops the polygon and resets point_count to 0.
    if (event.point_count < 1 || uint64_t(event.point_count) * 4 > data.size) {
        event.point_count = 0;
        return;
    }
    event.points.resize(static_cast<size_t>(event.point_count));
    for (size_t i = 0; i < event.points.size(); ++i) {
        event.points[i].x = static_cast<int16_t>(data.be16_at(4 * i));
        event.points[i].y = static_cast<int16_t>(data.be16_at(4 * i + 2));
    }
}

// The target name fills bytes 0..31, then action and flags take one byte each and the signed
// weight two, ending at AVNE_SIZE.
Avenue read_avenue(const ByteCursor& data) {
    Avenue avenue;
    read_name_field(data.window(0, NAME_FIELD_WIDTH), avenue.target);
    avenue.action = data.u8_at(32);
    avenue.flags = data.u8_at(33);
    avenue.weight = s16_at(data, 34);
    return avenue;
}

// A chunk too short for a cue stands for no cue.
std::unique_ptr<AudioCue> read_audio_cue(const ByteCursor& data) {
    // The caller stores a null result as well, so a short CAUD clears any cue already attached at
    // that level.
    if (data.size < CAUD_SIZE) return nullptr;
    auto cue = std::make_unique<AudioCue>();
    read_name_field(data.window(0, NAME_FIELD_WIDTH), cue->name);
    cue->kind = data.u8_at(32);
    // The repeat count sits at bytes 38..39, which is why CAUD_SIZE is 40; bytes 33..37 are not
    // read.
    cue->repeat = data.be16_at(38);
    return cue;
}

std::unique_ptr<CdCue> read_cd_cue(const ByteCursor& data) {
    if (data.size < CDTV_SIZE) return nullptr;
    auto cue = std::make_unique<CdCue>();
    cue->track = data.be16_at(0);
    cue->start_minute = data.u8_at(5);
    cue->start_second = data.u8_at(6);
    cue->start_frame = data.u8_at(7);
    cue->end_minute = data.u8_at(9);
    cue->end_second = data.u8_at(10);
    cue->end_frame = data.u8_at(11);
    cue->mode = data.u8_at(14);
    return cue;
}

}  // namespace

ShotPtr read_dtv3_shot(const uint8_t* bytes, size_t length, std::string* why, std::string* damage) {
    ByteCursor whole(bytes, length);
    // The FORM size bounds the file; anything after it is not part of the shot.
    uint64_t form_end = uint64_t{whole.be32_at(4)} + 8;
    // The shot is cut to the smaller of the FORM's end and the real length; form_end is 64-bit so
    // a size near 0xFFFFFFFF plus 8 cannot wrap.
    size_t effective = form_end < length ? static_cast<size_t>(form_end) : length;
    if (effective < MIN_FILE_SIZE) {
        set_reason(why, "DTV3 shot shorter than %zu bytes", MIN_FILE_SIZE);
        return nullptr;
    }
    // Every later read goes through this window, so bytes after the FORM are never seen.
    ByteCursor file = whole.window(0, effective);

    auto shot = std::make_unique<Shot>();
    ShotEvent* event = nullptr;  // the current event and avenue: chunks attach to them
    Avenue* avenue = nullptr;
    bool have_graphics = false;
    bool have_input = false;

    // Chunks begin at byte 12, after "FORM", its size and "DTV3".
    auto walk = walk_chunks(file, ChunkStyle::shot, 12, file.size);
    Chunk chunk;
    while (walk.next(chunk)) {
        const ByteCursor data = chunk_data(file, chunk);
        // A length below the declared size means the chunk was clipped at the end of the window.
        if (chunk.length < chunk.declared)
            note_damage(damage, "truncated (the '%s' chunk is cut short)",
                        tag_text(chunk.tag).text);
        switch (chunk.tag) {
            case chunk_tag("GRPH"):
                // GRPH and INPT count only before the first EVNT; a later one before any event
                // overwrites the earlier values.
                if (data.size >= GRPH_SIZE && !event) {
                    read_graphics(data, *shot);
                    have_graphics = true;
                }
                break;
            case chunk_tag("INPT"):
                if (data.size >= 1 && !event) {
                    shot->input_mode = data.u8_at(0);
                    have_input = true;
                }
                break;
            case chunk_tag("EVNT"):
                // Each EVNT becomes the current event and clears the current avenue, so the BPNT
                // and AVNE chunks that follow attach to it.
                if (data.size >= EVNT_SIZE) {
                    shot->events.push_back(read_event(data));
                    // The pointer is taken again right after each push_back, which may move the
                    // vector's elements.
                    event = &shot->events.back();
                    avenue = nullptr;
                }
                break;
            case chunk_tag("BPNT"):
                // A polygon is taken only before the event's first AVNE.
                if (event && !avenue) read_points(data, *event);
                break;
            case chunk_tag("AVNE"):
                if (data.size >= AVNE_SIZE && event) {
                    event->avenues.push_back(read_avenue(data));
                    avenue = &event->avenues.back();
                }
                break;
            case chunk_tag("AFRM"):
                // The raw chunk bytes become the mask, replacing any earlier one; an empty AFRM
                // gives a present but empty mask.
                if (avenue) avenue->frame_mask.emplace(data.data, data.data + data.size);
                break;
            case chunk_tag("CAUD"): {
                // A cue goes to the current avenue, or to the shot before any event; between an
                // EVNT and its first AVNE it is dropped.
                std::unique_ptr<AudioCue> cue = read_audio_cue(data);
                if (avenue) {
                    avenue->audio_cue = std::move(cue);
                } else if (!event) {
                    shot->audio_cue = std::move(cue);
                }
                break;
            }
            case chunk_tag("CDTV"): {
                std::unique_ptr<CdCue> cue = read_cd_cue(data);
                if (avenue) {
                    avenue->cd_cue = std::move(cue);
                } else if (!event) {
                    shot->cd_cue = std::move(cue);
                }
                break;
            }
            default:
                break;
        }
    }
    // When both chunks are missing, the message names GRPH.
    if (!have_graphics || !have_input) {
        set_reason(why, "DTV3 shot without %s chunk", have_graphics ? "an INPT" : "a GRPH");
        return nullptr;
    }
    // The FORM overrun is noted only once the shot has parsed.
    if (form_end > length)
        note_damage(damage, "truncated (the file ends %llu bytes before its FORM does)",
                    static_cast<unsigned long long>(form_end - length));
    return shot;
}
