/*
 * Checks read_ver2_shot, the VER2SHOT reader, which takes a fixed 282-byte header of picture
 * names, sound, music, timer and fade, then walks tagged records (ANMC, BACK, CDTV) until an EOF
 * record or the end of the data. Most files come from author helpers such as ver2_header,
 * ver2_file and ver2_shot; one test lays the header out by hand to pin each offset. Every read
 * goes through read, which copies the file into a heap block of exactly its size.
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
    // At least one byte is allocated so an empty file still gets a pointer, while the size passed
    // on stays 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    return read_ver2_shot(exact.get(), file.size());
}

TEST(ReadVer2Shot, ReadsEveryHeaderFieldAtItsOffset) {
    // Laid out by hand, independently of the header writer; unread bytes hold 0xEE.
    ByteWriter w;
    // Magic at 0 to 7, type tag at 8 to 11 and 36 unread bytes to 47; the picture then sits at 48
    // and the three overlays at 80, 112 and 144, 32 bytes each.
    w.text("VER2SHOT").text("SCNF").fill(36, 0xEE);
    w.field("MAIN", 32).field("OV1", 32).field("OV2", 32).field("OV3", 32);
    // The sound name is at 176 and its repeat at 208; 0xFFFE comes back as 65534, so the repeat is
    // read unsigned. Bytes 210 and 211 are not read.
    w.field("SOUND", 32).be16(0xFFFE).be16(0xEEEE);
    // This name at 212 is None, so the sound alone makes the audio cue.
    w.field("None", 32);
    // The timer seconds at 244 come back as -1 from 0xFFFF, so they are read signed; the tenths
    // (12) are at 246 and the timer avenue at 248. Byte 280 is unread and the fade is byte 281,
    // giving 282 in all.
    w.be16(0xFFFF).be16(12).field("^Return", 32);
    w.u8(0xEE).u8(0xC0);
    ASSERT_EQ(w.size(), 282u);
    ShotPtr shot = read(w.out);
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->picture, "MAIN");
    EXPECT_STREQ(shot->overlays[0], "OV1");
    EXPECT_STREQ(shot->overlays[1], "OV2");
    EXPECT_STREQ(shot->overlays[2], "OV3");
    EXPECT_EQ(shot->fade, 0xC0);
    // Without an ANMC record the animation fields keep their defaults.
    EXPECT_EQ(shot->anim_last_frame, -1);
    EXPECT_EQ(shot->anim_loops, 0);
    EXPECT_EQ(shot->anim_fps, 0);
    EXPECT_EQ(shot->input_mode, 0);
    EXPECT_EQ(shot->cd_cue, nullptr);
    ASSERT_NE(shot->audio_cue, nullptr);
    EXPECT_STREQ(shot->audio_cue->name, "SOUND");
    EXPECT_EQ(shot->audio_cue->kind, AUDIO_SOUND_B);
    EXPECT_EQ(shot->audio_cue->repeat, 65534);
    ASSERT_EQ(shot->events.size(), 1u);
    const ShotEvent& timer = shot->events[0];
    EXPECT_EQ(timer.kind, EVENT_TIMER);
    EXPECT_EQ(timer.delay_seconds, -1);
    EXPECT_EQ(timer.delay_tenths, 12);
    EXPECT_EQ(timer.left, 0);
    EXPECT_EQ(timer.right, 0);
    EXPECT_EQ(timer.point_count, 0);
    EXPECT_TRUE(timer.points.empty());
    ASSERT_EQ(timer.avenues.size(), 1u);
    EXPECT_EQ(timer.first_avenue(), &timer.avenues[0]);
    EXPECT_EQ(timer.avenues[0].action, ACTION_RETURN);
    EXPECT_EQ(timer.avenues[0].flags, AVENUE_REMEMBER);
    EXPECT_EQ(timer.avenues[0].weight, 1);
}

// Only overlays turn the exact word None into an empty name: the main picture keeps it, lower-case
// "none" is kept, and trailing blanks are trimmed.
TEST(ReadVer2Shot, PictureNamesAndNone) {
    Ver2Header h;
    h.picture = "None";
    h.overlays = {"None", "none", "LAMP   "};
    ShotPtr shot = read(ver2_header(h));
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->picture, "None");
    EXPECT_STREQ(shot->overlays[0], "");
    EXPECT_STREQ(shot->overlays[1], "none");
    EXPECT_STREQ(shot->overlays[2], "LAMP");
}

// Sound and music make at most one cue: None means absent, matched case-sensitively; Stop in
// either field gives a stop cue with no name; music wins over sound and takes repeat 0; a sound
// cue keeps the header's repeat, even with an empty name.
TEST(ReadVer2Shot, SoundAndMusicMakeOneCue) {
    struct Case {
        const char* sound;
        int repeat;
        const char* music;
        int kind;  // 0: no cue
        const char* name;
        int want_repeat;
    };
    const Case cases[] = {
        {"None", 2, "None", 0, "", 0},
        {"DRIP", 2, "None", AUDIO_SOUND_B, "DRIP", 2},
        {"DRIP", 0, "None", AUDIO_SOUND_B, "DRIP", 0},
        {"DRIP", 2, "THEME", AUDIO_MUSIC, "THEME", 2},
        {"None", 2, "THEME", AUDIO_MUSIC, "THEME", 0},
        {"DRIP", 2, "Stop", AUDIO_STOP, "", 0},
        {"Stop", 2, "THEME", AUDIO_STOP, "", 0},
        {"Stop", 2, "None", AUDIO_STOP, "", 0},
        {"None", 2, "Stop", AUDIO_STOP, "", 0},
        {"stop", 2, "None", AUDIO_SOUND_B, "stop", 2},
        {"", 2, "None", AUDIO_SOUND_B, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " / " + c.music);
        Ver2Header h;
        h.sound = c.sound;
        h.repeat = c.repeat;
        h.music = c.music;
        ShotPtr shot = read(ver2_header(h));
        ASSERT_NE(shot, nullptr);
        if (c.kind == 0) {
            EXPECT_EQ(shot->audio_cue, nullptr);
            continue;
        }
        ASSERT_NE(shot->audio_cue, nullptr);
        EXPECT_EQ(shot->audio_cue->kind, c.kind);
        EXPECT_STREQ(shot->audio_cue->name, c.name);
        EXPECT_EQ(shot->audio_cue->repeat, c.want_repeat);
    }
}

// A timer event needs an avenue other than None and a non-zero delay; ^None counts as an avenue.
TEST(ReadVer2Shot, TimerNeedsAnAvenueAndADelay) {
    struct Case {
        const char* avenue;
        int seconds;
        int tenths;
        bool timer;
        int ticks;  // seconds × 72 + tenths × 72 / 10
        int action;
    };
    // Worked ticks: 3 s and 5 tenths give 216 + 36 = 252; 1 tenth gives 72 / 10 = 7 in integer
    // division.
    const Case cases[] = {
        {"^Return", 3, 5, true, 252, ACTION_RETURN},
        {"GARDEN", 0, 1, true, 7, ACTION_SHOT},
        {"Quit", 2, 0, true, 144, ACTION_QUIT},
        {"GARDEN", 0, 0, false, 0, 0},
        {"^Return", 0, 0, false, 0, 0},
        {"None", 3, 5, false, 0, 0},
        {"^None", 3, 5, true, 252, ACTION_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avenue);
        Ver2Header h;
        h.timer_avenue = c.avenue;
        h.timer_seconds = c.seconds;
        h.timer_tenths = c.tenths;
        ShotPtr shot = read(ver2_header(h));
        ASSERT_NE(shot, nullptr);
        if (!c.timer) {
            EXPECT_TRUE(shot->events.empty());
            continue;
        }
        ASSERT_EQ(shot->events.size(), 1u);
        const ShotEvent& e = shot->events[0];
        EXPECT_EQ(e.kind, EVENT_TIMER);
        // Ticks are recomputed here from the stored seconds and tenths at 72 per second.
        EXPECT_EQ(e.delay_seconds * 72 + e.delay_tenths * 72 / 10, c.ticks);
        ASSERT_NE(e.first_avenue(), nullptr);
        EXPECT_EQ(e.first_avenue()->action, c.action);
    }
}

// Each record has an 8-byte head (tag and size), so 3 extra bytes are too short and 8 make an
// empty record. ANMC gives loops and a speed, with fps = 10 / speed in integer division (1 gives
// 10, 3 gives 3, 11 gives 0), and speed 0 keeps the earlier fps, so {1, 2} then {6, 0} keeps 5.
// Records under 4 (ANMC), 32 (BACK) or 16 (CDTV) bytes are skipped and the walk goes on; a record
// running past the end is cut to the bytes present and ends the walk.
TEST(ReadVer2Shot, RecordsAfterTheHeader) {
    const Bytes header = ver2_header({});
    struct Case {
        const char* name;
        Bytes file;
        int anim_loops;
        int anim_fps;
        int cd_track;  // -1: no CD cue
        std::vector<std::string> back_targets;
    };
    const Case cases[] = {
        {"282 bytes: no records", header, 0, 0, -1, {}},
        {"285 bytes: too short for a record", concat({header, Bytes{'A', 'N', 'M'}}), 0, 0, -1, {}},
        {"290 bytes: an empty record", ver2_file({}, {shot_chunk("ANMC", {})}), 0, 0, -1, {}},
        {"speed 1", ver2_file({}, {ver2_anmc({2, 1})}), 2, 10, -1, {}},
        {"speed 3", ver2_file({}, {ver2_anmc({-1, 3})}), -1, 3, -1, {}},
        {"speed 10", ver2_file({}, {ver2_anmc({0, 10})}), 0, 1, -1, {}},
        {"speed 11", ver2_file({}, {ver2_anmc({0, 11})}), 0, 0, -1, {}},
        {"speed 65535", ver2_file({}, {ver2_anmc({0, 65535})}), 0, 0, -1, {}},
        {"speed 0", ver2_file({}, {ver2_anmc({4, 0})}), 4, 0, -1, {}},
        {"later ANMC overrides",
         ver2_file({}, {ver2_anmc({1, 1}), ver2_anmc({5, 2})}),
         5,
         5,
         -1,
         {}},
        {"later ANMC with speed 0 keeps the speed",
         ver2_file({}, {ver2_anmc({1, 2}), ver2_anmc({6, 0})}),
         6,
         5,
         -1,
         {}},
        {"ANMC of 3 bytes skipped", ver2_file({}, {shot_chunk("ANMC", {0, 9, 0})}), 0, 0, -1, {}},
        {"BACK records in order",
         ver2_file({}, {ver2_back("HALL"), ver2_back("None"), ver2_back("^Quit")}),
         0,
         0,
         -1,
         {"HALL", ""}},
        {"BACK of 31 bytes skipped",
         ver2_file({}, {shot_chunk("BACK", Bytes(31, 'X')), ver2_back("HALL")}),
         0,
         0,
         -1,
         {"HALL"}},
        {"two CDTV records: the second wins",
         ver2_file({}, {ver2_cdtv({.track = 3}), ver2_cdtv({.track = 8})}),
         0,
         0,
         8,
         {}},
        {"CDTV of 15 bytes skipped",
         ver2_file({}, {ver2_cdtv({.track = 3}), ver2_cdtv({.track = 8, .data_size = 15})}),
         0,
         0,
         3,
         {}},
        {"unknown tag skipped",
         ver2_file({}, {shot_chunk("GRPH", Bytes(200)), ver2_anmc({7, 0})}),
         7,
         0,
         -1,
         {}},
        {"records after EOF ignored", ver2_file({}, {shot_eof(), ver2_anmc({7, 1})}), 0, 0, -1, {}},
        {"record declared past the end is cut and ends the walk",
         ver2_file({}, {shot_chunk_declared("JUNK", {}, 40), ver2_anmc({7, 1})}),
         0,
         0,
         -1,
         {}},
        {"ANMC declared past the end, cut to 4 bytes",
         ver2_file({}, {shot_chunk_declared("ANMC", {0, 7, 0, 2}, 0xFFFFFFFF)}),
         7,
         5,
         -1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotPtr shot = read(c.file);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->anim_loops, c.anim_loops);
        EXPECT_EQ(shot->anim_fps, c.anim_fps);
        // -1 stands for no CD cue.
        EXPECT_EQ(shot->cd_cue ? shot->cd_cue->track : -1, c.cd_track);
        ASSERT_EQ(shot->events.size(), c.back_targets.size());
        for (size_t i = 0; i < c.back_targets.size(); ++i) {
            const ShotEvent& e = shot->events[i];
            EXPECT_EQ(e.kind, EVENT_BUTTON_B);
            EXPECT_TRUE(e.points.empty());
            ASSERT_EQ(e.avenues.size(), 1u);
            EXPECT_EQ(e.avenues[0].target, c.back_targets[i]);
        }
    }
}

// The timer event comes first, then one BACK event per record in record order.
TEST(ReadVer2Shot, TimerComesBeforeBackEvents) {
    Ver2Draft draft;
    draft.header.timer_avenue = "LATER";
    draft.header.timer_seconds = 1;
    draft.back = {"^Return", "!EDITOR"};
    ShotPtr shot = read(ver2_shot(draft));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->events.size(), 3u);
    EXPECT_EQ(shot->events[0].kind, EVENT_TIMER);
    EXPECT_STREQ(shot->events[0].avenues[0].target, "LATER");
    EXPECT_EQ(shot->events[1].kind, EVENT_BUTTON_B);
    EXPECT_EQ(shot->events[1].avenues[0].action, ACTION_RETURN);
    EXPECT_EQ(shot->events[1].avenues[0].flags, AVENUE_REMEMBER);
    EXPECT_EQ(shot->events[2].kind, EVENT_BUTTON_B);
    EXPECT_EQ(shot->events[2].avenues[0].action, ACTION_EXTERNAL);
    EXPECT_STREQ(shot->events[2].avenues[0].target, "EDITOR");
}

// The rows give the mode rule: track 0 stops whatever else is set; a non-zero selector, even only
// its high byte, gives TRACK_B and positions are still read; any non-zero position or lead byte
// gives RANGE; otherwise TRACK_A. A '0' at byte 10 clears the positions and the RANGE choice in
// records of at most 28 bytes, but at 29 bytes it is an ordinary second, as '1' is.
TEST(ReadVer2Shot, CdCueModeFollowsTheRecordBytes) {
    struct Case {
        const char* name;
        Ver2Cd record;
        int mode;
        int start[3];
        int end[3];
    };
    const Case cases[] = {
        {"track only", {.track = 5}, CD_MODE_TRACK_A, {0, 0, 0}, {0, 0, 0}},
        {"track 0",
         {.track = 0, .start_minute = 1, .end_minute = 2},
         CD_MODE_STOP,
         {1, 0, 0},
         {2, 0, 0}},
        {"track 0 with selector", {.track = 0, .selector = 1}, CD_MODE_STOP, {0, 0, 0}, {0, 0, 0}},
        {"selector high byte",
         {.track = 5, .selector = 0x100},
         CD_MODE_TRACK_B,
         {0, 0, 0},
         {0, 0, 0}},
        {"selector with positions",
         {.track = 5, .selector = 1, .start_second = 3, .end_minute = 1},
         CD_MODE_TRACK_B,
         {0, 3, 0},
         {1, 0, 0}},
        {"range",
         {.track = 7,
          .start_minute = 1,
          .start_second = 2,
          .start_frame = 3,
          .end_minute = 4,
          .end_second = 5,
          .end_frame = 6},
         CD_MODE_RANGE,
         {1, 2, 3},
         {4, 5, 6}},
        {"only a lead byte set",
         {.track = 7, .start_lead = 9},
         CD_MODE_RANGE,
         {0, 0, 0},
         {0, 0, 0}},
        {"only the end lead byte set",
         {.track = 7, .end_lead = 1},
         CD_MODE_RANGE,
         {0, 0, 0},
         {0, 0, 0}},
        {"'0' at byte 10 of 16 clears the positions",
         {.track = 5, .start_lead = 1, .start_minute = 2, .end_minute = 3, .end_second = '0'},
         CD_MODE_TRACK_A,
         {0, 0, 0},
         {0, 0, 0}},
        {"'0' at byte 10 with a selector",
         {.track = 5, .selector = 2, .start_minute = 2, .end_second = '0'},
         CD_MODE_TRACK_B,
         {0, 0, 0},
         {0, 0, 0}},
        {"'0' at byte 10 of 28",
         {.track = 5, .start_minute = 2, .end_second = '0', .data_size = 28},
         CD_MODE_TRACK_A,
         {0, 0, 0},
         {0, 0, 0}},
        {"'0' at byte 10 of 29 is a second",
         {.track = 5, .start_minute = 2, .end_second = '0', .data_size = 29},
         CD_MODE_RANGE,
         {2, 0, 0},
         {0, '0', 0}},
        {"'1' at byte 10 is a second",
         {.track = 5, .start_minute = 2, .end_second = '1'},
         CD_MODE_RANGE,
         {2, 0, 0},
         {0, '1', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotPtr shot = read(ver2_file({}, {ver2_cdtv(c.record)}));
        ASSERT_NE(shot, nullptr);
        ASSERT_NE(shot->cd_cue, nullptr);
        const CdCue& cue = *shot->cd_cue;
        EXPECT_EQ(cue.track, c.record.track);
        EXPECT_EQ(cue.mode, c.mode);
        EXPECT_EQ(cue.start_minute, c.start[0]);
        EXPECT_EQ(cue.start_second, c.start[1]);
        EXPECT_EQ(cue.start_frame, c.start[2]);
        EXPECT_EQ(cue.end_minute, c.end[0]);
        EXPECT_EQ(cue.end_second, c.end[1]);
        EXPECT_EQ(cue.end_frame, c.end[2]);
    }
}

// Track 0x1234 shows that both bytes of the track number are kept; speed 2 gives 10 / 2 = 5 fps.
TEST(ReadVer2Shot, DraftRoundTripAndLargeTrackNumbers) {
    Ver2Draft draft;
    draft.header.picture = "HALL.ANM";
    draft.header.overlays = {"None", "CANDLE", "None"};
    draft.header.music = "THEME";
    draft.header.fade = 1;
    draft.cd = Ver2Cd{.track = 0x1234};
    draft.back = {"Reset"};
    draft.animation = Ver2Animation{3, 2};
    ShotPtr shot = read(ver2_shot(draft));
    ASSERT_NE(shot, nullptr);
    EXPECT_STREQ(shot->picture, "HALL.ANM");
    EXPECT_STREQ(shot->overlays[0], "");
    EXPECT_STREQ(shot->overlays[1], "CANDLE");
    EXPECT_EQ(shot->fade, 1);
    ASSERT_NE(shot->audio_cue, nullptr);
    EXPECT_EQ(shot->audio_cue->kind, AUDIO_MUSIC);
    EXPECT_STREQ(shot->audio_cue->name, "THEME");
    ASSERT_NE(shot->cd_cue, nullptr);
    EXPECT_EQ(shot->cd_cue->track, 0x1234);
    EXPECT_EQ(shot->cd_cue->mode, CD_MODE_TRACK_A);
    ASSERT_EQ(shot->events.size(), 1u);
    EXPECT_EQ(shot->events[0].avenues[0].action, ACTION_RESET);
    EXPECT_EQ(shot->anim_loops, 3);
    EXPECT_EQ(shot->anim_fps, 5);
}

TEST(ReadVer2Shot, ShortOrDamagedFiles) {
    Ver2Draft draft;
    draft.header.sound = "S";
    draft.header.timer_avenue = "T";
    draft.header.timer_seconds = 1;
    draft.cd = Ver2Cd{};
    draft.back = {"B", "C"};
    draft.animation = Ver2Animation{1, 1};
    const Bytes good = ver2_shot(draft);
    // Every prefix shorter than the 282-byte header is rejected, and every longer one, even cut
    // inside a record, still reads.
    for (size_t n = 0; n <= good.size(); ++n) {
        SCOPED_TRACE(n);
        ShotPtr shot = read(Bytes(good.begin(), good.begin() + n));
        EXPECT_EQ(shot != nullptr, n >= 282);
    }
    // Overwriting any single byte after the header with 0x00, 0x7F or 0xFF still yields a shot;
    // the exact-size block in read lets sanitizers catch any read past the end.
    for (size_t i = 282; i < good.size(); ++i) {
        for (uint8_t value : {0x00, 0x7F, 0xFF}) {
            Bytes damaged = good;
            damaged[i] = value;
            EXPECT_NE(read(damaged), nullptr);
        }
    }
}

}  // namespace
