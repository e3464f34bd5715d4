/*
 * Tests read_dtv3_shot, which turns a FORM container of type DTV3 into a Shot model or returns
 * null. Each test builds a file, either with the chunk writers or byte by byte with ByteWriter,
 * and passes it through read(). read() copies the file into a heap block of its exact size, so an
 * overrun shows up under sanitizers. The cases pin down several rules: GRPH and INPT must appear
 * before the first event for a file to be accepted; the FORM size and each chunk's declared size
 * bound the walk; and BPNT, AFRM, CAUD and CDTV attach to the shot, the current event or the
 * current avenue depending on where they appear. The last test checks that truncated or damaged
 * files still yield a model that keeps its invariants.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "author/shot.h"
#include "shot/shot.h"

namespace {

// Reads from a heap block of exactly the file's size, so that the sanitizers see any read past
// its end.
ShotPtr read(const Bytes& file) {
    // One byte is allocated for an empty file so that there is always a real block, but the reader
    // is still told the size is 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    return read_dtv3_shot(exact.get(), file.size());
}

// Only the picture is set; every other GRPH field keeps the DraftGraphics default, so fade comes
// out as 0.
Bytes graphics(std::string_view picture = "MAIN.ANM") {
    DraftGraphics g;
    g.picture = picture;
    return dtv3_grph(g);
}

// Makes a chunk of any tag and data length filled with one value, for sizes the real writers would
// never produce, such as a 15-byte EVNT or a 35-byte AVNE.
Bytes chunk_of(std::string_view tag, size_t size, uint8_t value = 0) {
    return shot_chunk(tag, Bytes(size, value));
}

// With the defaults, the event has kind 0 and announces no polygon points.
Bytes event(int point_count = 0, int kind = 0) {
    DraftEvent e;
    e.kind = kind;
    e.point_count = point_count;
    return dtv3_evnt(e);
}

Bytes avenue(std::string_view target) {
    return dtv3_avne(go_to(target));
}

// The data of a chunk made by a chunk writer.
Bytes data_of(const Bytes& chunk) {
    // Skips the 8-byte chunk header, which is a 4-byte tag followed by a 4-byte size.
    return Bytes(chunk.begin() + 8, chunk.end());
}

// Audio and CD chunks cut to, or padded with zeros to, `size` data bytes.
Bytes audio(std::string_view name, size_t size = 40) {
    // A full CAUD is 40 data bytes, so the default gives a normal cue; 39 bytes is one short and,
    // as the cue tests show, removes any cue already held.
    Bytes data = data_of(dtv3_caud({std::string(name), AUDIO_SOUND_A, 1}));
    data.resize(size);
    return shot_chunk("CAUD", data);
}

// A full CDTV is 16 data bytes; 15 is too short and removes an existing CD cue.
Bytes cd(int track, size_t size = 16) {
    DraftCd c;
    c.track = track;
    Bytes data = data_of(dtv3_cdtv(c));
    data.resize(size);
    return shot_chunk("CDTV", data);
}

// A FORM header whose size field says `declared`, followed by "DTV3" and the chunks.
Bytes form_declared(uint32_t declared, const std::vector<Bytes>& chunks) {
    // Overwrites bytes 4 to 7 with `declared` in big-endian order; for example, 0x00000123 becomes
    // 00 00 01 23, while the chunks stay unchanged.
    Bytes file = dtv3_form(chunks);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<uint8_t>(declared >> (24 - 8 * i));
    return file;
}

// Counts whole chunks, headers included, so 12 plus this sum is the file offset just past them.
size_t chunks_size(const std::vector<Bytes>& chunks) {
    size_t n = 0;
    for (const Bytes& c : chunks)
        n += c.size();
    return n;
}

// The model's invariants, which must hold for any file, damaged or not.
void expect_sound_model(const Shot& shot) {
    // A NUL inside the buffer is what keeps a later strcmp or strlen from running off the field's
    // end.
    auto terminated = [](const char* text, size_t size) { return strnlen(text, size) < size; };
    EXPECT_TRUE(terminated(shot.name, sizeof shot.name));
    EXPECT_TRUE(terminated(shot.picture, sizeof shot.picture));
    for (const auto& overlay : shot.overlays)
        EXPECT_TRUE(terminated(overlay, sizeof overlay));
    if (shot.audio_cue) {
        EXPECT_TRUE(terminated(shot.audio_cue->name, FILE_NAME_SIZE));
    }
    for (const ShotEvent& e : shot.events) {
        // A polygon is either dropped entirely or holds exactly the announced count, never a
        // partial list.
        EXPECT_TRUE(e.points.empty() || static_cast<int32_t>(e.points.size()) == e.point_count);
        // first_avenue() must agree with the vector: it returns null for no avenues and otherwise
        // the address of element 0.
        EXPECT_EQ(e.first_avenue(), e.avenues.empty() ? nullptr : &e.avenues[0]);
        for (const Avenue& a : e.avenues) {
            EXPECT_TRUE(terminated(a.target, sizeof a.target));
            if (a.audio_cue) {
                EXPECT_TRUE(terminated(a.audio_cue->name, FILE_NAME_SIZE));
            }
        }
    }
}

TEST(ReadDtv3Shot, ReadsEveryFieldAtItsOffset) {
    // Laid out by hand, independently of the chunk writers.
    ByteWriter grph;
    // GRPH holds four 32-byte names, then two single bytes (the second is the fade), then four
    // big-endian 16-bit values: the unchecked 0xBBBB, loops, last frame and fps. That is 4 × 32 +
    // 2 + 8 = 138 bytes, the minimum accepted size.
    grph.field("PIC", 32).field("OV1", 32).field("OV2", 32).field("OV3", 32);
    grph.u8(0xAA).u8(0xC8).be16(0xBBBB).be16(0xFFFE).be16(0xFFFF).be16(25);
    ByteWriter caud;
    // CAUD holds a 32-byte name, a kind byte (4 is expected to read as AUDIO_MUSIC), 5 filler
    // bytes and a 16-bit repeat, which makes 40 bytes in all.
    caud.field("SHOTSND", 32).u8(4).fill(5, 0xEE).be16(0xFFFF);
    ByteWriter cdtv;
    // CDTV begins with a 16-bit track, 3 filler bytes, start minute/second/frame, a filler byte,
    // end minute/second/frame and a 16-bit filler; the mode byte 3 follows on the next line,
    // making 16 bytes.
    cdtv.be16(0xFFFF).fill(3, 0xEE).u8(1).u8(2).u8(3).u8(0xEE).u8(4).u8(5).u8(6).be16(0xEEEE);
    cdtv.u8(3).u8(0xEE);
    ByteWriter evnt;
    // EVNT holds kind, a filler byte, then seven big-endian 16-bit values: point count, left, top,
    // right, bottom, delay seconds and delay tenths, which makes 16 bytes; 0xFFF6 is read as -10.
    evnt.u8(200).u8(0xEE).be16(2).be16(0xFFF6).be16(0xFFEC).be16(330).be16(210).be16(3);
    evnt.be16(0x8000);
    ByteWriter bpnt;
    // Each BPNT point is a signed 16-bit x and y, so 8 bytes hold the 2 points announced above;
    // 0xFFFF reads as -1 and 0x8000 as -32768.
    bpnt.be16(0xFFFF).be16(7).be16(0x7FFF).be16(0x8000);
    ByteWriter avne;
    // AVNE holds a 32-byte target, an action byte, a flags byte and a signed 16-bit weight (0xFFFD
    // reads as -3), which makes 36 bytes.
    avne.field("NEXT", 32).u8(250).u8(0x81).be16(0xFFFD);
    ByteWriter avne_caud;
    avne_caud.field("CLICK", 32).u8(2).fill(5).be16(7);
    ByteWriter avne_cdtv;
    // All 14 bytes after the track are zero, so the mode byte is 0, which the test expects as
    // CD_MODE_STOP.
    avne_cdtv.be16(12).fill(14);

    // The order decides ownership: the CAUD and CDTV before EVNT belong to the shot, while the
    // AFRM, CAUD and CDTV after AVNE belong to that avenue.
    ShotPtr shot = read(dtv3_form({
        shot_chunk("GRPH", grph.out),
        shot_chunk("INPT", {0xFE}),
        shot_chunk("CAUD", caud.out),
        shot_chunk("CDTV", cdtv.out),
        shot_chunk("EVNT", evnt.out),
        shot_chunk("BPNT", bpnt.out),
        shot_chunk("AVNE", avne.out),
        shot_chunk("AFRM", {0xF0, 0x01, 0x80}),
        shot_chunk("CAUD", avne_caud.out),
        shot_chunk("CDTV", avne_cdtv.out),
        shot_eof(),
    }));
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->name, "");
    EXPECT_STREQ(shot->picture, "PIC");
    EXPECT_STREQ(shot->overlays[0], "OV1");
    EXPECT_STREQ(shot->overlays[1], "OV2");
    EXPECT_STREQ(shot->overlays[2], "OV3");
    EXPECT_EQ(shot->fade, 0xC8);
    // The animation values are read signed, so 0xFFFE becomes -2, whereas the cue repeat and CD
    // track below read the same 0xFFFF as 65535.
    EXPECT_EQ(shot->anim_loops, -2);
    EXPECT_EQ(shot->anim_last_frame, -1);
    EXPECT_EQ(shot->anim_fps, 25);
    EXPECT_EQ(shot->input_mode, 0xFE);

    ASSERT_NE(shot->audio_cue, nullptr);
    EXPECT_STREQ(shot->audio_cue->name, "SHOTSND");
    EXPECT_EQ(shot->audio_cue->kind, AUDIO_MUSIC);
    EXPECT_EQ(shot->audio_cue->repeat, 65535);

    ASSERT_NE(shot->cd_cue, nullptr);
    const CdCue& c = *shot->cd_cue;
    EXPECT_EQ(c.track, 65535);
    EXPECT_EQ(c.mode, CD_MODE_RANGE);
    EXPECT_EQ(c.start_minute, 1);
    EXPECT_EQ(c.start_second, 2);
    EXPECT_EQ(c.start_frame, 3);
    EXPECT_EQ(c.end_minute, 4);
    EXPECT_EQ(c.end_second, 5);
    EXPECT_EQ(c.end_frame, 6);

    ASSERT_EQ(shot->events.size(), 1u);
    const ShotEvent& e = shot->events[0];
    EXPECT_EQ(e.kind, 200);
    EXPECT_EQ(e.point_count, 2);
    EXPECT_EQ(e.left, -10);
    EXPECT_EQ(e.top, -20);
    EXPECT_EQ(e.right, 330);
    EXPECT_EQ(e.bottom, 210);
    EXPECT_EQ(e.delay_seconds, 3);
    EXPECT_EQ(e.delay_tenths, -32768);
    ASSERT_EQ(e.points.size(), 2u);
    EXPECT_EQ(e.points[0].x, -1);
    EXPECT_EQ(e.points[0].y, 7);
    EXPECT_EQ(e.points[1].x, 32767);
    EXPECT_EQ(e.points[1].y, -32768);

    ASSERT_EQ(e.avenues.size(), 1u);
    const Avenue& a = e.avenues[0];
    EXPECT_EQ(e.first_avenue(), &a);
    EXPECT_STREQ(a.target, "NEXT");
    EXPECT_EQ(a.action, 250);
    EXPECT_EQ(a.flags, 0x81);
    EXPECT_EQ(a.weight, -3);
    ASSERT_TRUE(a.frame_mask.has_value());
    EXPECT_EQ(*a.frame_mask, (std::vector<uint8_t>{0xF0, 0x01, 0x80}));
    EXPECT_EQ(a.frame_mask_length(), 3);
    ASSERT_NE(a.audio_cue, nullptr);
    EXPECT_STREQ(a.audio_cue->name, "CLICK");
    EXPECT_EQ(a.audio_cue->kind, AUDIO_SOUND_A);
    EXPECT_EQ(a.audio_cue->repeat, 7);
    ASSERT_NE(a.cd_cue, nullptr);
    EXPECT_EQ(a.cd_cue->track, 12);
    EXPECT_EQ(a.cd_cue->mode, CD_MODE_STOP);
}

TEST(ReadDtv3Shot, AcceptsOnlyFilesWithUsableGraphicsAndInput) {
    const Bytes base = dtv3_form({graphics(), dtv3_inpt(3)});
    Bytes inpt_past_form = base;
    // INPT is the last chunk and holds one data byte; lowering the FORM size by one ends the form
    // just before that byte, leaving INPT with 0 usable bytes.
    inpt_past_form[7] = static_cast<uint8_t>(base[7] - 1);  // FORM ends inside INPT's data
    struct Case {
        const char* name;
        Bytes file;
        bool accepted;
    };
    // The cases pin the rules: a GRPH of 138 or more bytes and an INPT of at least one byte must
    // each appear before the first accepted event and before EOF. Short chunks are skipped rather
    // than fatal, so a later good copy still counts. A chunk declared past the end of the file is
    // cut to the bytes left. A FORM size of 0xFFFFFFFF must not wrap around when the 8 header
    // bytes are added. Nineteen bytes cannot hold the 12-byte form header plus an 8-byte chunk
    // header.
    const Case cases[] = {
        {"GRPH and INPT", base, true},
        {"INPT before GRPH", dtv3_form({dtv3_inpt(0), graphics()}), true},
        {"no INPT", dtv3_form({graphics()}), false},
        {"no GRPH", dtv3_form({dtv3_inpt(0)}), false},
        {"GRPH of 137 bytes", dtv3_form({chunk_of("GRPH", 137, 'A'), dtv3_inpt(0)}), false},
        {"GRPH of 137 then of 138 bytes",
         dtv3_form({chunk_of("GRPH", 137, 'A'), chunk_of("GRPH", 138, 'A'), dtv3_inpt(0)}), true},
        {"GRPH longer than 138 bytes", dtv3_form({chunk_of("GRPH", 300, 'A'), dtv3_inpt(0)}), true},
        {"INPT of 0 bytes", dtv3_form({graphics(), chunk_of("INPT", 0)}), false},
        {"INPT of 0 then of 1 byte", dtv3_form({graphics(), chunk_of("INPT", 0), dtv3_inpt(0)}),
         true},
        {"GRPH only after an event", dtv3_form({dtv3_inpt(0), event(), graphics()}), false},
        {"INPT only after an event", dtv3_form({graphics(), event(), dtv3_inpt(0)}), false},
        {"INPT after a rejected short event",
         dtv3_form({graphics(), chunk_of("EVNT", 15), dtv3_inpt(0)}), true},
        {"INPT after EOF", dtv3_form({graphics(), shot_eof(), dtv3_inpt(0)}), false},
        {"INPT cut by the FORM size", inpt_past_form, false},
        {"INPT declared past the end of the file",
         dtv3_form({graphics(), shot_chunk_declared("INPT", {1}, 1000)}), true},
        {"GRPH cut below 138 bytes by the end of the file",
         dtv3_form({dtv3_inpt(0), shot_chunk_declared("GRPH", Bytes(137, 'A'), 138)}), false},
        {"FORM size beyond 32 bits when 8 is added",
         form_declared(0xFFFFFFFF, {graphics(), dtv3_inpt(0)}), true},
        {"FORM size 0", form_declared(0, {graphics(), dtv3_inpt(0)}), false},
        {"19 bytes", Bytes(base.begin(), base.begin() + 19), false},
        {"FORM and type only", dtv3_form({}), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotPtr shot = read(c.file);
        EXPECT_EQ(shot != nullptr, c.accepted);
    }
}

TEST(ReadDtv3Shot, FormSizeBoundsTheFile) {
    // Chunks after GRPH and INPT lie past the FORM's end, or straddle it.
    const std::vector<Bytes> head{graphics(), dtv3_inpt(0), event(), avenue("A")};
    // head_end is the file offset where the AFRM chunk starts, just after GRPH, INPT, the first
    // event and avenue A.
    const size_t head_end = 12 + chunks_size(head);
    const std::vector<Bytes> all{head[0], head[1],    head[2], head[3], dtv3_afrm(Bytes(10, 0xFF)),
                                 event(), avenue("B")};
    Bytes padded = dtv3_form(all);
    // The zero padding lies inside the FORM only in the "whole file" case; in every other case the
    // size field alone decides where reading stops.
    padded.resize(400, 0);
    struct Case {
        const char* name;
        uint32_t form_size;
        size_t events;
        int mask_length;  // -1: no mask
    };
    // The size field counts the bytes after its own 8-byte header, so each end offset has 8
    // subtracted. In the last case, the walk passes the 18-byte AFRM chunk (8 + 10) and the second
    // EVNT's 8-byte header, then ends after 15 of that event's 16 data bytes, so the second event
    // is too short and is dropped.
    const Case cases[] = {
        {"whole file", static_cast<uint32_t>(padded.size() - 8), 2, 10},
        {"ends before the mask", static_cast<uint32_t>(head_end - 8), 1, -1},
        {"ends 3 bytes into the mask", static_cast<uint32_t>(head_end + 8 + 3 - 8), 1, 3},
        {"ends inside the second event", static_cast<uint32_t>(head_end + 18 + 8 + 15 - 8), 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = padded;
        for (int i = 0; i < 4; ++i)
            file[4 + i] = static_cast<uint8_t>(c.form_size >> (24 - 8 * i));
        ShotPtr shot = read(file);
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->events.size(), c.events);
        // at() throws on a missing event or avenue, which gtest reports as a failure instead of
        // reading past the vector.
        const Avenue& a = shot->events[0].avenues.at(0);
        if (c.mask_length < 0) {
            EXPECT_FALSE(a.frame_mask.has_value());
        } else {
            ASSERT_TRUE(a.frame_mask.has_value());
            EXPECT_EQ(a.frame_mask_length(), c.mask_length);
        }
    }
}

TEST(ReadDtv3Shot, ChunkDeclaredPastTheEndIsCutAndEndsTheWalk) {
    // The AFRM claims 0xFFFFFFFF bytes but only 2 remain, so it is cut to those 2 bytes and still
    // stored as the mask.
    Bytes file = dtv3_form({graphics(), dtv3_inpt(0), event(), avenue("A"),
                            shot_chunk_declared("AFRM", {0x80, 0x40}, 0xFFFFFFFF)});
    ShotPtr shot = read(file);
    ASSERT_NE(shot, nullptr);
    const Avenue& a = shot->events.at(0).avenues.at(0);
    ASSERT_TRUE(a.frame_mask.has_value());
    EXPECT_EQ(*a.frame_mask, (std::vector<uint8_t>{0x80, 0x40}));

    // The cut chunk swallows what looks like chunks after it.
    file = dtv3_form({graphics(), dtv3_inpt(0), event(), shot_chunk_declared("XXXX", {}, 100000),
                      avenue("HIDDEN")});
    shot = read(file);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->events.at(0).avenues.empty());
}

TEST(ReadDtv3Shot, OddSizedChunksHaveNoPadByte) {
    // INPT (1 byte), AFRM (3 bytes) and CAUD (41 bytes) all have odd lengths. Each next chunk must
    // start right after the data, or the ODD cue and the SECOND avenue would be read from a
    // shifted header.
    ShotPtr shot = read(dtv3_form({
        graphics(),
        dtv3_inpt(1),  // 1 byte of data
        event(),
        avenue("FIRST"),
        dtv3_afrm({0x80, 0x00, 0x01}),
        audio("ODD", 41),
        avenue("SECOND"),
    }));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->input_mode, 1);
    ASSERT_EQ(shot->events.size(), 1u);
    const auto& avenues = shot->events[0].avenues;
    ASSERT_EQ(avenues.size(), 2u);
    EXPECT_EQ(avenues[0].frame_mask_length(), 3);
    ASSERT_NE(avenues[0].audio_cue, nullptr);
    EXPECT_STREQ(avenues[0].audio_cue->name, "ODD");
    EXPECT_STREQ(avenues[1].target, "SECOND");
}

TEST(ReadDtv3Shot, GraphicsAndInputOnlyBeforeTheFirstEvent) {
    DraftGraphics later;
    later.picture = "LATER";
    later.fade = 1;
    // The second GRPH replaces the first because both precede the event, whereas the GRPH and INPT
    // after the event are ignored, so fade stays 0 and the input mode stays 0 rather than 9.
    ShotPtr shot = read(dtv3_form({graphics("FIRST"), dtv3_inpt(0), graphics("SECOND"), event(),
                                   dtv3_grph(later), dtv3_inpt(9)}));
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->picture, "SECOND");
    EXPECT_EQ(shot->fade, 0);
    EXPECT_EQ(shot->input_mode, 0);
}

TEST(ReadDtv3Shot, PolygonFollowsTheAnnouncedCount) {
    auto points = [](size_t bytes) {
        Bytes data(bytes);
        for (size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<uint8_t>(i + 1);
        return shot_chunk("BPNT", data);
    };
    struct Case {
        const char* name;
        std::vector<Bytes> after_grph_inpt;
        int point_count;
        size_t points;
    };
    // Three rules are covered. A point chunk needs 4 bytes per announced point, and extra bytes
    // are ignored. A chunk that is too short, or a count of zero or less, clears both the points
    // and the count. Points are taken only between an event and its first real avenue, and a later
    // chunk replaces an earlier one. For example, 32767 points would need 131068 bytes, but only
    // 12 are given, so that polygon is dropped.
    const Case cases[] = {
        {"3 points in 12 bytes", {event(3), points(12)}, 3, 3},
        {"3 points in 16 bytes", {event(3), points(16)}, 3, 3},
        {"3 points in 8 bytes", {event(3), points(8)}, 0, 0},
        {"1 point", {event(1), points(4)}, 1, 1},
        {"count 0", {event(0), points(12)}, 0, 0},
        {"negative count", {event(-2), points(12)}, 0, 0},
        {"announced, no point chunk", {event(5)}, 5, 0},
        {"point chunk after the first avenue", {event(3), avenue("A"), points(12)}, 3, 0},
        {"second chunk replaces the first", {event(1), points(4), points(12)}, 1, 1},
        {"short second chunk drops the polygon", {event(2), points(8), points(4)}, 0, 0},
        {"point chunk after a skipped avenue", {event(3), chunk_of("AVNE", 35), points(12)}, 3, 3},
        {"point chunk before any event", {points(12), event(3)}, 3, 0},
        {"point chunk with 32767 points announced", {event(32767), points(12)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> chunks{graphics(), dtv3_inpt(0)};
        chunks.insert(chunks.end(), c.after_grph_inpt.begin(), c.after_grph_inpt.end());
        ShotPtr shot = read(dtv3_form(chunks));
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->events.size(), 1u);
        const ShotEvent& e = shot->events[0];
        EXPECT_EQ(e.point_count, c.point_count);
        ASSERT_EQ(e.points.size(), c.points);
        for (size_t i = 0; i < e.points.size(); ++i) {
            // Bytes 1, 2, 3, ... make point i (4i+1)(4i+2), (4i+3)(4i+4) big-endian.
            EXPECT_EQ(e.points[i].x, static_cast<int16_t>(((4 * i + 1) << 8) | (4 * i + 2)));
            EXPECT_EQ(e.points[i].y, static_cast<int16_t>(((4 * i + 3) << 8) | (4 * i + 4)));
        }
    }
}

TEST(ReadDtv3Shot, CuesAttachByContext) {
    // What the shot and the event's first avenue end up with, named by the cue's name or track.
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;  // after GRPH and INPT
        const char* shot_audio;     // nullptr: none
        int shot_track;             // -1: none
        const char* avenue_audio;
        int avenue_track;
    };
    // Cues before any event go to the shot, and cues after an avenue go to that avenue. Cues
    // between an event and its first avenue are dropped. A short chunk removes the cue it would
    // have replaced, while a longer one reads only its first 40 or 16 bytes. A new avenue starts
    // with no cues, and a new event ends the previous avenue's context.
    const Case cases[] = {
        {"before any event", {audio("S"), cd(4), event(), avenue("A")}, "S", 4, nullptr, -1},
        {"after an avenue", {event(), avenue("A"), audio("V"), cd(7)}, nullptr, -1, "V", 7},
        {"between an event and its first avenue",
         {event(), audio("X"), cd(9), avenue("A")},
         nullptr,
         -1,
         nullptr,
         -1},
        {"later cue replaces an earlier one",
         {audio("S1"), audio("S2"), cd(1), cd(2), event(), avenue("A"), audio("V1"), audio("V2"),
          cd(3), cd(4)},
         "S2",
         2,
         "V2",
         4},
        {"39-byte audio and 15-byte CD chunks remove cues",
         {audio("S"), audio("", 39), cd(1), cd(0, 15), event(), avenue("A"), audio("V"),
          audio("", 39), cd(3), cd(0, 15)},
         nullptr,
         -1,
         nullptr,
         -1},
        {"short chunks alone give no cue",
         {audio("", 0), cd(0, 0), event(), avenue("A"), audio("", 39), cd(0, 15)},
         nullptr,
         -1,
         nullptr,
         -1},
        {"longer chunks read their first bytes",
         {audio("S"), audio("L", 60), event(), avenue("A"), cd(6, 40)},
         "L",
         -1,
         nullptr,
         6},
        {"next avenue starts without cues",
         {event(), avenue("A"), audio("V"), avenue("B")},
         nullptr,
         -1,
         "V",
         -1},
        {"next event ends the avenue",
         {event(), avenue("A"), event(), audio("X"), cd(2)},
         nullptr,
         -1,
         nullptr,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> chunks{graphics(), dtv3_inpt(0)};
        chunks.insert(chunks.end(), c.chunks.begin(), c.chunks.end());
        ShotPtr shot = read(dtv3_form(chunks));
        ASSERT_NE(shot, nullptr);
        // The check is that a cue exists exactly when a name is expected, and if so that the name
        // matches.
        auto expect_audio = [](const std::unique_ptr<AudioCue>& cue, const char* want) {
            EXPECT_EQ(cue != nullptr, want != nullptr);
            if (cue && want) {
                EXPECT_STREQ(cue->name, want);
            }
        };
        auto expect_cd = [](const std::unique_ptr<CdCue>& cue, int want) {
            EXPECT_EQ(cue != nullptr, want >= 0);
            if (cue && want >= 0) {
                EXPECT_EQ(cue->track, want);
            }
        };
        expect_audio(shot->audio_cue, c.shot_audio);
        expect_cd(shot->cd_cue, c.shot_track);
        const Avenue& a = shot->events.at(0).avenues.at(0);
        expect_audio(a.audio_cue, c.avenue_audio);
        expect_cd(a.cd_cue, c.avenue_track);
    }
}

TEST(ReadDtv3Shot, FrameMaskBelongsToTheCurrentAvenue) {
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;      // after GRPH, INPT and one event
        std::vector<int> mask_lengths;  // per avenue; -1: no mask
    };
    // A zero-byte AFRM still gives a present mask, unlike an absent one. A mask goes only to the
    // latest accepted avenue, and a later mask replaces the earlier one. A 35-byte AVNE is
    // skipped, so the mask after it still goes to A.
    const Case cases[] = {
        {"mask of 0 bytes is present and empty", {avenue("A"), dtv3_afrm({})}, {0}},
        {"mask before the first avenue is ignored", {dtv3_afrm({1}), avenue("A")}, {-1}},
        {"mask after an audio chunk before the first avenue",
         {audio("X"), dtv3_afrm({1, 2}), avenue("A")},
         {-1}},
        {"later mask replaces the earlier", {avenue("A"), dtv3_afrm({1, 2}), dtv3_afrm({3})}, {1}},
        {"mask goes to the latest avenue", {avenue("A"), avenue("B"), dtv3_afrm({1, 2})}, {-1, 2}},
        {"skipped avenue leaves the context",
         {avenue("A"), chunk_of("AVNE", 35, 'Z'), dtv3_afrm({1, 2, 3})},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> chunks{graphics(), dtv3_inpt(0), event()};
        chunks.insert(chunks.end(), c.chunks.begin(), c.chunks.end());
        ShotPtr shot = read(dtv3_form(chunks));
        ASSERT_NE(shot, nullptr);
        const auto& avenues = shot->events.at(0).avenues;
        ASSERT_EQ(avenues.size(), c.mask_lengths.size());
        for (size_t i = 0; i < avenues.size(); ++i) {
            EXPECT_EQ(avenues[i].frame_mask.has_value(), c.mask_lengths[i] >= 0);
            // frame_mask_length() is 0 both when there is no mask and when the mask is empty, so
            // has_value() above is what tells these apart.
            EXPECT_EQ(avenues[i].frame_mask_length(),
                      c.mask_lengths[i] < 0 ? 0 : c.mask_lengths[i]);
        }
    }
}

TEST(ReadDtv3Shot, EventsAndAvenuesKeepFileOrder) {
    // ORPHAN is dropped for lack of an event. The 15-byte EVNT does not start a new event, so A3
    // stays with kind 1. The short AVNE and the unknown JUNK chunk are skipped, and EOF ends the
    // walk before kind 4.
    ShotPtr shot = read(dtv3_form({
        graphics(),
        dtv3_inpt(0),
        avenue("ORPHAN"),  // no event yet
        event(0, 1),
        avenue("A1"),
        avenue("A2"),
        chunk_of("EVNT", 15, 3),  // too short: the avenues after it stay with the first event
        avenue("A3"),
        event(0, 2),
        chunk_of("AVNE", 35, 'Z'),
        avenue("B1"),
        event(0, 3),
        chunk_of("JUNK", 5),
        shot_eof(),
        event(0, 4),
        avenue("AFTER_EOF"),
    }));
    ASSERT_NE(shot, nullptr);
    // Kinds 1 to 3 are expected in order; kind 3 has no avenues because everything after it is
    // either skipped or comes after EOF.
    const std::vector<std::vector<std::string>> want{{"A1", "A2", "A3"}, {"B1"}, {}};
    ASSERT_EQ(shot->events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const ShotEvent& e = shot->events[i];
        EXPECT_EQ(e.kind, static_cast<int>(i + 1));
        ASSERT_EQ(e.avenues.size(), want[i].size());
        for (size_t j = 0; j < want[i].size(); ++j)
            EXPECT_EQ(e.avenues[j].target, want[i][j]);
        EXPECT_EQ(e.first_avenue(), e.avenues.empty() ? nullptr : &e.avenues[0]);
    }
}

TEST(ReadDtv3Shot, NameFieldsKeepThirtyOneBytes) {
    DraftGraphics g;
    g.picture = std::string(32, 'P');
    // Trailing spaces do not survive, and a 32-character name loses its last byte so that the
    // 32-byte field keeps a NUL within it.
    g.overlays = {"OVER   ", "", std::string(31, 'O') + " "};
    ShotPtr shot =
        read(dtv3_form({dtv3_grph(g), dtv3_inpt(0), event(), avenue(std::string(32, 'T'))}));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(std::string(shot->picture), std::string(31, 'P'));
    EXPECT_STREQ(shot->overlays[0], "OVER");
    EXPECT_STREQ(shot->overlays[1], "");
    EXPECT_EQ(std::string(shot->overlays[2]), std::string(31, 'O'));
    EXPECT_EQ(std::string(shot->events[0].avenues[0].target), std::string(31, 'T'));
}

TEST(ReadDtv3Shot, DraftRoundTrip) {
    DraftShot draft;
    // In field order: picture, three overlays, fade 1, loops 3, last frame 11 and 12 fps, as the
    // checks below confirm.
    draft.graphics = {"ROOM.ANM", {"LAMP.PIC", "", "DOOR.PIC"}, 1, 3, 11, 12};
    draft.input_mode = 1;
    draft.audio = DraftAudio{"RAIN.VOC", AUDIO_SOUND_B, 0};
    // Track 5 in range mode, from 0:10:0 to 1:2:3 (minute, second, frame).
    draft.cd = DraftCd{5, CD_MODE_RANGE, 0, 10, 0, 1, 2, 3};
    DraftAvenue back = avenue_doing(ACTION_RETURN, AVENUE_REMEMBER);
    back.frame_mask = Bytes{0xFF, 0x00};
    back.audio = DraftAudio{"CREAK.VOC", AUDIO_SOUND_A, 2};
    back.cd = DraftCd{0, CD_MODE_STOP};
    draft.events = {
        hotspot(10, 20, 100, 120, {go_to("HALL", 3), back}),
        key_event(EVENT_KEY_ESCAPE, {avenue_doing(ACTION_QUIT)}),
        timer_event(4, 5, {go_to("GARDEN")}),
    };
    ShotPtr shot = read(dtv3_shot(draft));
    ASSERT_NE(shot, nullptr);
    expect_sound_model(*shot);
    EXPECT_STREQ(shot->picture, "ROOM.ANM");
    EXPECT_STREQ(shot->overlays[0], "LAMP.PIC");
    EXPECT_STREQ(shot->overlays[1], "");
    EXPECT_STREQ(shot->overlays[2], "DOOR.PIC");
    EXPECT_EQ(shot->fade, 1);
    EXPECT_EQ(shot->anim_loops, 3);
    EXPECT_EQ(shot->anim_last_frame, 11);
    EXPECT_EQ(shot->anim_fps, 12);
    EXPECT_EQ(shot->input_mode, 1);
    ASSERT_NE(shot->audio_cue, nullptr);
    EXPECT_STREQ(shot->audio_cue->name, "RAIN.VOC");
    EXPECT_EQ(shot->audio_cue->kind, AUDIO_SOUND_B);
    EXPECT_EQ(shot->audio_cue->repeat, 0);
    ASSERT_NE(shot->cd_cue, nullptr);
    EXPECT_EQ(shot->cd_cue->track, 5);
    EXPECT_EQ(shot->cd_cue->mode, CD_MODE_RANGE);
    EXPECT_EQ(shot->cd_cue->start_second, 10);
    EXPECT_EQ(shot->cd_cue->end_minute, 1);
    EXPECT_EQ(shot->cd_cue->end_second, 2);
    EXPECT_EQ(shot->cd_cue->end_frame, 3);

    ASSERT_EQ(shot->events.size(), 3u);
    const ShotEvent& spot = shot->events[0];
    EXPECT_EQ(spot.kind, 0);
    EXPECT_EQ(spot.left, 10);
    EXPECT_EQ(spot.top, 20);
    EXPECT_EQ(spot.right, 100);
    EXPECT_EQ(spot.bottom, 120);
    // The hotspot writer turns the rectangle into a 4-point polygon whose third point is the
    // (right, bottom) corner, (100, 120).
    EXPECT_EQ(spot.point_count, 4);
    ASSERT_EQ(spot.points.size(), 4u);
    EXPECT_EQ(spot.points[2].x, 100);
    EXPECT_EQ(spot.points[2].y, 120);
    ASSERT_EQ(spot.avenues.size(), 2u);
    EXPECT_STREQ(spot.avenues[0].target, "HALL");
    EXPECT_EQ(spot.avenues[0].action, ACTION_SHOT);
    EXPECT_EQ(spot.avenues[0].weight, 3);
    EXPECT_FALSE(spot.avenues[0].frame_mask.has_value());
    EXPECT_EQ(spot.avenues[0].audio_cue, nullptr);
    const Avenue& ret = spot.avenues[1];
    EXPECT_EQ(ret.action, ACTION_RETURN);
    EXPECT_EQ(ret.flags, AVENUE_REMEMBER);
    EXPECT_EQ(ret.frame_mask_length(), 2);
    ASSERT_NE(ret.audio_cue, nullptr);
    EXPECT_STREQ(ret.audio_cue->name, "CREAK.VOC");
    EXPECT_EQ(ret.audio_cue->repeat, 2);
    ASSERT_NE(ret.cd_cue, nullptr);
    EXPECT_EQ(ret.cd_cue->mode, CD_MODE_STOP);

    EXPECT_EQ(shot->events[1].kind, EVENT_KEY_ESCAPE);
    EXPECT_TRUE(shot->events[1].points.empty());
    EXPECT_EQ(shot->events[1].avenues.at(0).action, ACTION_QUIT);
    EXPECT_EQ(shot->events[2].kind, EVENT_TIMER);
    EXPECT_EQ(shot->events[2].delay_seconds, 4);
    EXPECT_EQ(shot->events[2].delay_tenths, 5);
    EXPECT_STREQ(shot->events[2].first_avenue()->target, "GARDEN");
}

TEST(ReadDtv3Shot, DamagedFilesAreMisreadNeverOverrun) {
    DraftShot draft;
    draft.graphics.picture = "P";
    draft.audio = DraftAudio{"S"};
    draft.cd = DraftCd{};
    DraftAvenue a = go_to("T");
    a.frame_mask = Bytes{1, 2, 3};
    a.audio = DraftAudio{"C"};
    a.cd = DraftCd{};
    draft.events = {hotspot(0, 0, 9, 9, {a, a}), timer_event(1, 0, {a})};
    // Two avenues under one event, each with a mask and both kinds of cue, exercise every
    // attaching path before the file is damaged.
    const Bytes good = dtv3_shot(draft);
    ASSERT_NE(read(good), nullptr);

    // Every truncation.
    for (size_t n = 0; n <= good.size(); ++n) {
        SCOPED_TRACE(n);
        ShotPtr shot = read(Bytes(good.begin(), good.begin() + n));
        if (shot) expect_sound_model(*shot);
    }
    // Every byte set to 0x00, 0x7F and 0xFF in turn: sizes, counts and names go wild.
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t value : {0x00, 0x7F, 0xFF}) {
            Bytes damaged = good;
            damaged[i] = value;
            ShotPtr shot = read(damaged);
            // Because read() uses an exact-size block, any read past a chunk or field shows up
            // under the sanitizers, even when the returned model looks sound.
            if (shot) expect_sound_model(*shot);
        }
    }
}

}  // namespace
